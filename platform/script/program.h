#pragma once
// A compiled formula. Compiling resolves every name against the host, so a
// program belongs to the host it was compiled with and must not outlive it.

#include "script/host.h"

#include <QString>
#include <memory>

namespace fiscal::script {

struct ProgramData;

class Program {
public:
    // Throws CompileError with the line and column of the first fault.
    static Program compile(const Host& host, const QString& source);

    Program(Program&&) noexcept;
    Program& operator=(Program&&) noexcept;
    ~Program();

    // Runs the whole program once; throws RuntimeError. Each run starts with
    // fresh variables.
    void run() const;

    // The value of a top-level variable after the last run (tests, editor).
    Value variable(const QString& name) const;

private:
    explicit Program(std::unique_ptr<ProgramData> d);
    std::unique_ptr<ProgramData> d_;
};

}  // namespace fiscal::script
