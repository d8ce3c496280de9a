/*
 * Stores what a program registers and finds it again by lower-case name. Each add call appends to
 * a deque and indexes the address of the new element; push_back on a deque leaves existing
 * elements where they are, so pointers already handed out keep working.
 */
#include "script/host.h"

namespace fiscal::script {

namespace {

std::size_t requiredCount(const Params& params)
{
    // Counts back from the end, so an optional parameter ahead of a required one still has to be
    // given.
    std::size_t n = params.size();
    while (n > 0 && params[n - 1].optional) --n;
    return n;
}

}  // namespace

std::size_t FunctionDef::minArgs() const { return requiredCount(params); }
std::size_t ClassDef::Member::minArgs() const { return requiredCount(params); }

const ClassDef::Member* ClassDef::find(const QString& lowerName) const
{
    return byName_.value(lowerName, nullptr);
}

void ClassDef::add(Member m)
{
    // The key is taken before the move empties m.
    const QString key = m.name.toLower();
    members_.push_back(std::move(m));
    byName_.insert(key, &members_.back());
}

Host::Host() { registerStandardRoutines(*this); }

void Host::addConstant(const QString& name, Value value)
{
    const QString key = name.toLower();
    // Overwriting in place keeps the address, so holders of the pointer see the new value.
    if (Value* existing = constByName_.value(key, nullptr)) {
        *existing = std::move(value);
        return;
    }
    constants_.push_back(std::move(value));
    constByName_.insert(key, &constants_.back());
}

void Host::addFunction(const QString& name, Params params, Function fn)
{
    const QString key = name.toLower();
    // An earlier function of the same name stays in the deque; only the index turns to the new
    // one.
    functions_.push_back(FunctionDef{name, std::move(params), std::move(fn)});
    fnByName_.insert(key, &functions_.back());
}

void Host::addObject(const QString& name, Value object)
{
    const QString key = name.toLower();
    if (Value* existing = objByName_.value(key, nullptr)) {
        *existing = std::move(object);
        return;
    }
    objects_.push_back(std::move(object));
    objByName_.insert(key, &objects_.back());
}

void Host::setDefaultInstance(Value object) { default_ = std::move(object); }

const Value* Host::constant(const QString& lowerName) const { return constByName_.value(lowerName, nullptr); }
const FunctionDef* Host::function(const QString& lowerName) const { return fnByName_.value(lowerName, nullptr); }
const ClassDef* Host::classDef(const QString& lowerName) const { return classByName_.value(lowerName, nullptr); }
const Value* Host::object(const QString& lowerName) const { return objByName_.value(lowerName, nullptr); }

}  // namespace fiscal::script
