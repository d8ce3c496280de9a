#pragma once
// The fiscal program's command container ("100", "Biblioteca de Cadastros
// do Fiscal"): one handler per command of the command table.

#include "mainwin/command_table.h"

#include <memory>

namespace fiscal::core {

class FormHost;

// Outside programs the commands start; replaceable in tests.
struct CommandLaunchers {
    // Started without waiting; false when it could not start.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)> startDetached;
    // Started and waited for without a time limit.
    std::function<void(const QString& program, const QStringList& arguments)> runAndWait;
};
CommandLaunchers defaultLaunchers();

// The file names the launchers look for in the working folder.
inline constexpr const char* kSpedJar = "sped.jar";
inline constexpr const char* kUrsikProgram = "ursik";

std::unique_ptr<CommandContainer> CreateFiscalCommands(FormHost& host, CommandLaunchers launchers = defaultLaunchers());

// The logged user is a supervisor (US_SUPER "S", any case).
bool IsSupervisor(FormHost& host);

}  // namespace fiscal::core
