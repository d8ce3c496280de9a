#pragma once
// The end of a desktop session (SIGTERM, SIGHUP) or Ctrl+C in a terminal
// (SIGINT) ends the program as a click on "Sair" would after "Sim": every
// event loop returns, open transactions roll back as the connections close
// and the settings are written back. Without it the embedded database
// engine, which catches these signals for its own shutdown, would leave the
// program running with its windows open.

namespace fiscal::core {

// Installs the handlers, after the QApplication exists. The engine puts its
// own in place when the first database is attached: call it again once the
// connections are open, which puts these back.
void EndOnTerminationSignals();

}  // namespace fiscal::core
