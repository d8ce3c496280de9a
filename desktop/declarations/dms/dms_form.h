#pragma once
// The rules of the DMS dialog apart from its window: the month and kind it
// starts with, the folder the file goes to (the client's own in the hosted
// mode, where it cannot be changed), and the run, which reads the month,
// composes the lines and replaces the file of the generated name only once
// the whole file is there. A refused run leaves the previous file as it was.

#include <QString>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::dms {

class DmsForm {
public:
    DmsForm(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month);

    // The choices of the run, as the window shows them.
    int month;           // 1..12 of the working year
    int kindIndex = 0;   // into dmsServiceKinds()
    QString folder;      // typed; ignored in the hosted mode

    int year() const { return year_; }
    QString kindCode() const;

    // The user's documents folder.
    static QString defaultFolder();
    // Where the file goes; empty, with the message in `refusal`, when no
    // folder was given.
    QString targetFolder(QString* refusal) const;

    // Writes the file and gives its path. DmsError, DeclarationFileError or
    // a database error stop it with nothing written.
    QString run();

private:
    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, year_;
};

}  // namespace fiscal::dms
