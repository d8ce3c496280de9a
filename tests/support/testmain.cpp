// The main of every test program: the build's Firebird configuration, the
// C locale and offscreen Qt, so results never depend on the machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <clocale>
#include <cstdlib>

namespace fiscal::test {
void installTestListeners();
}

int main(int argc, char** argv)
{
    ::setenv("FIREBIRD", FISCAL_BUILD_FIREBIRD_CONF, 1);
    ::setenv("LC_ALL", "C", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) ::setenv("XDG_RUNTIME_DIR", "/tmp", 1);
    if (!std::getenv("FISCAL_TEST_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    fiscal::test::installTestListeners();
    return RUN_ALL_TESTS();
}
