// The test host as a program of its own, without an application object, as
// the payroll product calls the library:
//
//   quillon_host <libQuillon.so> <module> <server> <database> <yyyy-mm-dd> [13]
//
// The boxes are answered by scripted messages: their number is printed,
// then their texts (which may hold line breaks). Exits
// 0 when the call returned and left no application object behind.
#include "quillon_host.h"

#include "dialogs/message_boxes.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "uso: %s <biblioteca> <modulo> <servidor> <banco> <aaaa-mm-dd> [13]\n", argv[0]);
        return 2;
    }
    fiscal::core::ScriptedMessages messages;
    fiscal::core::ScopedMessagePresenter presenter(messages);
    fiscal::test::QuillonCall call;
    call.modulo = std::atoi(argv[2]);
    call.server = QString::fromLocal8Bit(argv[3]);
    call.database = QString::fromLocal8Bit(argv[4]);
    call.exercicio = fiscal::test::quillonDate(QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate));
    call.decimo13 = argc > 6 && QByteArray(argv[6]) == "13";
    QString error;
    if (!fiscal::test::callQuillon(QString::fromLocal8Bit(argv[1]), call, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 3;
    }
    if (QCoreApplication::instance()) {
        std::fprintf(stderr, "o objeto de aplicação sobreviveu à chamada\n");
        return 4;
    }
    std::printf("%zu\n", messages.shown().size());
    for (const auto& shown : messages.shown()) std::printf("%s\n", shown.text.toUtf8().constData());
    return 0;
}
