#pragma once
// The walk of one posting through the real program, compiled only into the
// program's test build (kelvane_road). The walk is a list of small acts,
// each waiting for the screen to be ready (a dialog up, a message shown) and
// then doing what a person does there: typing into a field, clicking a
// button, choosing a menu item, pressing a shortcut. The acts run from
// short timers, so that an act which opens a modal dialog blocks in it while
// the next acts go on inside the dialog's own loop.
//
// The acts are grouped into steps (the table in road_steps.cpp); each step
// ends with a screenshot in the output folder, and a failure names its step.

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QMessageBox;
class QTableWidget;
class QWidget;

namespace fiscal::road {

// A check of the walk that did not hold; its text names what was seen.
struct RoadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Road {
public:
    // Everything a step needs to know of the run.
    struct Values {
        QString outputFolder;   // screenshots and the exported files
        QString firstPassword;  // the installation's supervisor password
        QString newPassword;    // the one chosen at the first login
        int month = 0;          // the working month, set by the walk
    };

    explicit Road(Values values);
    const Values& values() const { return values_; }

    // ---- building the walk ----
    void beginStep(const QString& name);
    // Waits (up to timeoutMs) for ready, then runs act.
    void act(const QString& what, std::function<bool()> ready, std::function<void()> run, int timeoutMs = 30000);
    // An act that needs no waiting.
    void then(const QString& what, std::function<void()> run);
    // Waits for a condition only.
    void waitUntil(const QString& what, std::function<bool()> ready, int timeoutMs = 30000);

    // ---- common acts ----
    // Waits for the modal dialog of that object name or window title.
    void waitDialog(const QString& nameOrTitle, int timeoutMs = 60000);
    // Waits for a message box whose text holds the words, screenshots it
    // under the step's name and the label, and presses the button.
    void expectMessage(const QString& words, const QString& button, const QString& label = QString());
    // Waits for the window (docked form or top level) of that object name.
    void waitWindow(const QString& objectName);
    // Types into the line edit found by object name inside the window:
    // clears it, types, and leaves it with Tab so that the form takes it.
    void typeInto(const QString& window, const QString& field, const QString& text);
    // Chooses the item of a list box (combo) whose text holds the words, by
    // opening its list and clicking the item, as a person does.
    // An item that is not exactly the words must hold the words and also
    // the second ones, if given ("SALVADOR" and "BA").
    void pick(const QString& window, const QString& field, const QString& words, const QString& alsoWords = {});
    // The same with the mouse only: a click on the field opens its list,
    // which must be drawn on the screen below the field (the screen's pixels
    // there are the list's), screenshot under the label, and a click on the
    // item chooses it.
    void pickWithMouse(const QString& window, const QString& field, const QString& words, const QString& label);
    void click(const QString& window, const QString& buttonText);
    // A detail grid (by object name; empty: the window's first grid): a
    // new row with Insert, and a cell edited as a double click opens it
    // (a list column is chosen by the words of its item).
    void insertRow(const QString& window, const QString& grid);
    void cell(const QString& window, const QString& grid, int row, const QString& column, const QString& text);
    // A line edit takes the code typed; a list (combo) has the item chosen.
    void typeOrPick(const QString& window, const QString& field, const QString& words, const QString& alsoWords,
                    const QString& code);
    // The data-entry form's locate page ("Localizar"): the key typed, Enter, and
    // the row found opened with a double click.
    void locate(const QString& window, const QString& key);
    // The assessment window: the months of the year chosen in its tree, F9,
    // and the working month shown with its values.
    void assess(const QString& window);
    // A report form's print to the screen: its preview, screenshot, closed.
    void preview(const QString& window, const QString& label);
    // A report form's export to PDF into the file named in "Salvar como".
    void exportPdf(const QString& window, const QString& file);
    // A data-entry form's save of a new record: the form takes the next new
    // one at once, so the field typed is blank again and no error is listed.
    void expectSaved(const QString& window, const QString& field);
    // Waits for the form's error list to show a message with the words.
    void expectListedError(const QString& window, const QString& words, const QString& label);
    // Opens the main window's menus along the path and clicks the last item.
    void menu(const QStringList& path);
    // Presses a key on the window's focused widget (or the window).
    void press(const QString& window, const QKeySequence& key);
    void screenshot(const QString& label);

    // ---- finding ----
    static QWidget* window(const QString& objectName);
    static QWidget* widget(const QString& window, const QString& name);
    static QMessageBox* messageBox();
    static QTableWidget* grid(const QString& window, const QString& name);
    static QString widgetTree();

    // ---- running ----
    void start();
    // Runs build while the walk goes: the acts it appends come next (a
    // step that depends on what the window shows).
    void insertNow(const std::function<void()>& build);

private:
    struct Act {
        QString step;
        QString what;
        std::function<bool()> ready;
        std::function<void()> run;
        int timeoutMs;
    };
    void tick();
    void menuBarPath(const QStringList& path);
    void sidePanelPath(const QStringList& path);
    [[noreturn]] void fail(const Act& act, const QString& why);
    void finishStep();

    Values values_;
    std::vector<Act> acts_;
    QString step_;
    int stepNumber_ = 0;
    int shot_ = 0;
    std::size_t next_ = 0;
    std::size_t lastStepBegins_ = 0;  // the first act of the step that leaves the program
    qint64 waitingSince_ = -1;
};

// One step of the walk: its name and the acts it appends.
struct Step {
    const char* name;
    void (*build)(Road&);
};
const std::vector<Step>& roadSteps();

// Starts the walk once the program's loop runs, when the environment names
// an output folder (KELVANE_ROAD_OUTPUT); the program runs as usual otherwise.
void startWalk();

}  // namespace fiscal::road
