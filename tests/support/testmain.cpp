// The main of every test program: the build's Firebird configuration, the
// C locale and offscreen Qt, so results never depend on the machine. Built
// twice: with widgets, and with FISCAL_TEST_CORE for the headless engines,
// whose tests must run with no GUI library in the process.
#include <gtest/gtest.h>

#ifdef FISCAL_TEST_CORE
#include <QCoreApplication>
using FiscalTestApplication = QCoreApplication;
#else
#include <QApplication>
using FiscalTestApplication = QApplication;
#endif
#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::test {
void installTestListeners();
}

int main(int argc, char** argv)
{
    ::setenv("FIREBIRD", FISCAL_BUILD_FIREBIRD_CONF, 1);
    ::setenv("LC_ALL", "C", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/fiscal-runtime-" + std::to_string(::getuid());
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    if (!std::getenv("FISCAL_TEST_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FiscalTestApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    fiscal::test::installTestListeners();
    return RUN_ALL_TESTS();
}
