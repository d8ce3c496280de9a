#pragma once
// What a program gives its formulas: constants, global functions, classes
// with properties and methods, and published objects. A formula reaches
// nothing else; the standard routines are registered the same way.

#include "script/errors.h"
#include "script/value.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace fiscal::script {

struct Param {
    Type type = Type::Any;
    bool byRef = false;     // a variable the callable may write back (DecodeDate)
    bool optional = false;  // may be left out at the end of the list
};
using Params = std::vector<Param>;

template <class T>
const void* typeTag()
{
    static const char tag = 0;
    return &tag;
}

// The arguments of a call, already converted to the declared types.
class Args {
public:
    explicit Args(std::span<Value> values) : v_(values) {}
    std::size_t size() const { return v_.size(); }
    const Value& operator[](std::size_t i) const { return v_[i]; }
    std::int64_t integer(std::size_t i) const { return v_[i].asInteger(); }
    bool boolean(std::size_t i) const { return v_[i].asInteger() != 0; }
    double real(std::size_t i) const { return v_[i].asReal(); }
    Currency currency(std::size_t i) const { return v_[i].asCurrency(); }
    const QString& string(std::size_t i) const { return v_[i].asString(); }
    QDate date(std::size_t i) const { return v_[i].asDate(); }
    // The object of argument i, which must be of class T (or nil, giving null).
    template <class T>
    T* object(std::size_t i) const;
    // Writes a by-reference argument back.
    void set(std::size_t i, Value v) { v_[i] = std::move(v); }

private:
    std::span<Value> v_;
};

using Function = std::function<Value(Args&)>;

struct FunctionDef {
    QString name;
    Params params;
    Function fn;
    std::size_t minArgs() const;
};

class ClassDef {
public:
    struct Member {
        QString name;
        bool isMethod = false;
        Type type = Type::Any;  // property type, converted on assignment
        std::function<Value(void*)> get;
        std::function<void(void*, const Value&)> set;  // empty: read-only
        Params params;
        std::function<Value(void*, Args&)> call;
        std::size_t minArgs() const;
    };

    ClassDef(QString name, const void* tag) : name_(std::move(name)), tag_(tag) {}
    const QString& name() const { return name_; }
    const void* tag() const { return tag_; }
    const Member* find(const QString& lowerName) const;
    void add(Member m);

private:
    QString name_;
    const void* tag_;
    std::deque<Member> members_;
    QHash<QString, const Member*> byName_;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassDef* def) : def_(def) {}
    // A property; without a setter it is read-only. The setter gets the value
    // already converted to the type.
    ClassBuilder& property(const QString& name, Type type, std::function<Value(T&)> get,
                           std::function<void(T&, const Value&)> set = {})
    {
        ClassDef::Member m;
        m.name = name;
        m.type = type;
        m.get = [get](void* p) { return get(*static_cast<T*>(p)); };
        if (set) m.set = [set](void* p, const Value& v) { set(*static_cast<T*>(p), v); };
        def_->add(std::move(m));
        return *this;
    }
    // A method; one without parameters may be called without parentheses.
    ClassBuilder& method(const QString& name, Params params, std::function<Value(T&, Args&)> fn)
    {
        ClassDef::Member m;
        m.name = name;
        m.isMethod = true;
        m.params = std::move(params);
        m.call = [fn](void* p, Args& a) { return fn(*static_cast<T*>(p), a); };
        def_->add(std::move(m));
        return *this;
    }
    Value wrap(T* object) const { return Value::object(def_, object); }
    const ClassDef* def() const { return def_; }

private:
    ClassDef* def_;
};

class Host {
public:
    // With the standard routines (EncodeDate, IntToStr, Copy ...).
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // A later registration of the same name (any case) replaces the earlier
    // for programs compiled afterwards; a constant's or object's new value is
    // seen by every program at its next run.
    void addConstant(const QString& name, Value value);
    void addFunction(const QString& name, Params params, Function fn);
    template <class T>
    ClassBuilder<T> addClass(const QString& name)
    {
        classes_.push_back(std::make_unique<ClassDef>(name, typeTag<T>()));
        classByName_.insert(name.toLower(), classes_.back().get());
        return ClassBuilder<T>(classes_.back().get());
    }
    // A named object (`self`); and the object whose members are reached by
    // their bare names when nothing else has the name.
    void addObject(const QString& name, Value object);
    void setDefaultInstance(Value object);

    // Statements and loop rounds one run may take before it is stopped.
    void setStepLimit(std::int64_t steps) { stepLimit_ = steps; }
    std::int64_t stepLimit() const { return stepLimit_; }

    // Lookups by lower-case name; the pointers stay valid for the host's life.
    const Value* constant(const QString& lowerName) const;
    const FunctionDef* function(const QString& lowerName) const;
    const ClassDef* classDef(const QString& lowerName) const;
    const Value* object(const QString& lowerName) const;
    const Value& defaultInstance() const { return default_; }

private:
    std::deque<Value> constants_;
    QHash<QString, Value*> constByName_;
    std::deque<FunctionDef> functions_;
    QHash<QString, FunctionDef*> fnByName_;
    std::vector<std::unique_ptr<ClassDef>> classes_;
    QHash<QString, ClassDef*> classByName_;
    std::deque<Value> objects_;
    QHash<QString, Value*> objByName_;
    Value default_;
    std::int64_t stepLimit_ = 10'000'000;
};

void registerStandardRoutines(Host& host);

template <class T>
T* Args::object(std::size_t i) const
{
    const Value& v = v_[i];
    if (v.kind() != Kind::Object)
        throw RuntimeError(QStringLiteral("Tipos incompatíveis: esperado objeto, recebido %1").arg(kindName(v.kind())));
    if (!v.objectPointer()) return nullptr;
    if (v.objectClass()->tag() != typeTag<T>())
        throw RuntimeError(QStringLiteral("Tipos incompatíveis: objeto %1 não esperado aqui").arg(v.objectClass()->name()));
    return static_cast<T*>(v.objectPointer());
}

}  // namespace fiscal::script
