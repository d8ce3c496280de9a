/*
 * Walks the running program the way a person would, through its windows, keys and mouse, and
 * leaves pictures and a report behind. startWalk lets each step queue its acts, and the queue is
 * then worked off from a timer, one act at a time, waiting until the act's condition holds. Acts
 * hold names rather than widget pointers and look their widgets up afresh when their turn comes,
 * since windows open and close along the way. A condition and its body run within the same tick,
 * so a body may use at once what its condition has just found. A running act can put further acts
 * right behind itself through insertNow. A condition that stays false too long, or a
 * std::exception thrown by an act, ends the whole process in fail.
 */
#include "road_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace fiscal::road {

namespace {

// One clock for tick's timeouts and for the waits on opened lists. It starts at first use and is
// not restarted, so moments are kept as milliseconds since then and can be subtracted from each
// other.
QElapsedTimer& clock()
{
    static QElapsedTimer c;
    if (!c.isValid()) c.start();
    return c;
}

// Captions are compared without accelerator marks and outer blanks: "&Salvar " becomes "Salvar".
// Each ampersand goes, a doubled one included, so the caption to look for must be written without
// any.
QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// One line of the report on a widget. The casts do not exclude each other, so each part that
// applies is appended: a button named btnOk with the text "&OK" gives QPushButton #btnOk [&OK],
// the mark left in.
QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) text += QStringLiteral(" #") + w->objectName();
    if (!w->windowTitle().isEmpty() && w->isWindow()) text += QStringLiteral(" \"") + w->windowTitle() + u'"';
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text += QStringLiteral(" [") + b->text() + u']';
    if (auto* e = qobject_cast<const QLineEdit*>(w)) text += QStringLiteral(" = \"") + e->text() + u'"';
    if (auto* c = qobject_cast<const QComboBox*>(w)) text += QStringLiteral(" = \"") + c->currentText() + u'"';
    if (auto* m = qobject_cast<const QMessageBox*>(w)) text += QStringLiteral(" text: ") + m->text();
    return text;
}

void tree(const QWidget* w, int depth, QString& out)
{
    // A hidden widget ends its branch: nothing below it can be on the screen either.
    if (!w->isVisible()) return;
    out += QString(depth * 2, u' ') + describe(w) + u'\n';
    for (const QObject* o : w->children())
        if (auto* c = qobject_cast<const QWidget*>(o)) tree(c, depth + 1, out);
}

// The window that takes the keys: the focused widget when it lies inside
// the window, otherwise the window itself.
QWidget* keyTarget(QWidget* w)
{
    QWidget* focus = QApplication::focusWidget();
    // The focus may lie in another window, where a key would miss w. A null w comes back as null.
    if (focus && w && (focus == w || w->isAncestorOf(focus))) return focus;
    return w;
}

// A double click as the window system hands it to the widget: press,
// release, double click, release.
void doubleClick(QWidget* w, QPoint at)
{
    const QPointF local(at), global(w->mapToGlobal(at));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        // A mouse event carries the button that caused it and the buttons still held after it. The
        // left button causes all four, but after a release none is held.
        const bool down = t != QEvent::MouseButtonRelease;
        QMouseEvent e(t, local, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

// A widget a person can reach now: no modal dialog stands in front of it.
bool reachable(const QWidget* w)
{
    if (!w) return false;
    QWidget* modal = QApplication::activeModalWidget();
    // An open popup lifts the modal check: while one is up, the answer is true whatever window w
    // belongs to.
    return !modal || modal == w->window() || QApplication::activePopupWidget();
}

// The editor open on a cell of the grid, if any.
QWidget* cellEditor(QTableWidget* g)
{
    if (!g) return nullptr;
    // An item view places its editors directly in the viewport, so deeper children, such as the
    // line edit inside an editable combo, are not taken for the editor itself.
    for (QWidget* c : g->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisible() && (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c))) return c;
    return nullptr;
}

}  // namespace

Road::Road(Values values) : values_(std::move(values)) {}

// Must come before the acts of a step are queued, because act stamps them with step_. It closes
// the step before, so the picture of that step's end is queued ahead of anything new.
void Road::beginStep(const QString& name)
{
    if (!step_.isEmpty()) finishStep();
    step_ = name;
    // Read after finishStep has queued its picture: with three acts in the first step, the picture
    // is index 3 and the second step begins at 4.
    lastStepBegins_ = acts_.size();
    ++stepNumber_;
    shot_ = 0;
}

void Road::finishStep()
{
    // Number and name are copied into the act. When it runs, the later steps have long been queued
    // and the members hold other values. Step 3 named "abrir" is saved as 03-abrir.png.
    then(QStringLiteral("a imagem do fim do passo"), [this, n = stepNumber_, name = step_] {
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        shot.save(QDir(values_.outputFolder)
                      .filePath(QStringLiteral("%1-%2.png").arg(n, 2, 10, QLatin1Char('0')).arg(name)));
    });
}

// Queues and returns; nothing happens on the screen yet. An empty ready counts as fulfilled and an
// empty run as nothing to do. The timeout counts from the moment the walk first looks at the act,
// not from here.
void Road::act(const QString& what, std::function<bool()> ready, std::function<void()> run, int timeoutMs)
{
    acts_.push_back({step_, what, std::move(ready), std::move(run), timeoutMs});
}

void Road::then(const QString& what, std::function<void()> run) { act(what, nullptr, std::move(run)); }

void Road::waitUntil(const QString& what, std::function<bool()> ready, int timeoutMs)
{
    act(what, std::move(ready), nullptr, timeoutMs);
}

// Closes the last step and arms the first tick. Nothing runs before the event loop turns, so the
// caller gets control back before the first act.
void Road::start()
{
    if (!step_.isEmpty()) finishStep();
    step_.clear();
    QDir().mkpath(values_.outputFolder);
    QTimer::singleShot(0, [this] { tick(); });
}

// One beat of the walk: look at the act next_ points to, and either leave it for the next beat or
// move on and run it.
void Road::tick()
{
    // The next tick is due before this act runs: an act that opens a modal
    // dialog stays in it, and the walk goes on from the dialog's own loop.
    QTimer::singleShot(40, [this] { tick(); });
    // Past the end the timer keeps beating without effect.
    if (next_ >= acts_.size()) return;
    // A copy: an act may add acts of its own, moving the list.
    const Act a = acts_[next_];
    // Below zero means that this act has not been looked at yet; the first look sets the start of
    // its timeout.
    if (waitingSince_ < 0) waitingSince_ = clock().elapsed();
    bool ready = true;
    try {
        // A condition may throw when it sees that waiting is useless, as expectSaved does on a
        // refused record. The walk then fails at once instead of using up the timeout.
        if (a.ready) ready = a.ready();
    } catch (const std::exception& e) {
        // fail ends the process, so control does not come back to treat the act as ready.
        fail(a, QString::fromUtf8(e.what()));
    }
    if (!ready) {
        // The condition is asked before the time, so an act whose condition has come true at last
        // is run even if its time is over.
        if (clock().elapsed() - waitingSince_ > a.timeoutMs) fail(a, QStringLiteral("tempo esgotado"));
        return;
    }
    // Moved on before the act runs. An act that opens a dialog may not return until the dialog
    // closes, and the ticks inside the dialog's loop must find the next act, not this one again.
    ++next_;
    waitingSince_ = -1;
    // next_ is already one past the act about to run. If the last step begins at index 4, this
    // holds once, when next_ becomes 5 and that step's first act has not run yet.
    if (next_ == lastStepBegins_ + 1) {
        // Every step before the last was walked: the last one ends the
        // program, whose exit the driver sees.
        QFile done(QDir(values_.outputFolder).filePath(QStringLiteral("caminho-completo")));
        // The file is closed at the end of this block, before the act runs, so the mark is on disk
        // even if the act ends the program.
        if (done.open(QIODevice::WriteOnly)) done.write("ok\n");
    }
    // Caught here so that an exception does not travel through Qt's event loop, from which the
    // timer called tick.
    try {
        if (a.run) a.run();
    } catch (const std::exception& e) {
        fail(a, QString::fromUtf8(e.what()));
    }
}

// Ends the walk: the picture first, then the reason and the visible widgets to a file and to
// stderr, then the process with exit code 3. It does not return, and callers rely on that.
void Road::fail(const Act& a, const QString& why)
{
    // All three texts go in with one call, so a percent sign with a digit inside one of them is
    // not taken for a place marker.
    const QString text = QStringLiteral("Passo \"%1\" falhou em \"%2\": %3").arg(a.step, a.what, why);
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    shot.save(QDir(values_.outputFolder).filePath(QStringLiteral("falha.png")));
    const QString report = text + QStringLiteral("\n\nJanelas visíveis:\n") + widgetTree();
    QFile file(QDir(values_.outputFolder).filePath(QStringLiteral("falha.txt")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(report.toUtf8());
        // Closed by hand, since _exit runs no destructors and what the file still buffers would be
        // lost.
        file.close();
    }
    std::fprintf(stderr, "%s\n", report.toUtf8().constData());
    std::fflush(stderr);
    // Nothing of the program may go on after a failed step: its loops and
    // dialogs are left as they are, the driver removes the installation.
    ::_exit(3);
}

// ---- finding ----------------------------------------------------------------

QWidget* Road::window(const QString& objectName)
{
    // An empty name means whatever is in front: the modal dialog if there is one, otherwise the
    // active window, which can be null.
    if (objectName.isEmpty()) {
        if (QWidget* m = QApplication::activeModalWidget()) return m;
        return QApplication::activeWindow();
    }
    // Not only top-level windows: a named panel inside another window is found too. Callers that
    // need the real window therefore ask for window() on the result.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == objectName && w->isVisible()) return w;
    // The object name goes before the title, and the title before the class, so a name in use as
    // an object name hides a window that only bears it as its title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && plain(w->windowTitle()) == objectName) return w;
    // A window without a name: by its class.
    const QString suffix = QStringLiteral("::") + objectName;
    // The class is accepted bare or behind a namespace: "PreviewWindow" matches both PreviewWindow
    // and any::PreviewWindow, but not MyPreviewWindow, because the suffix includes the colons.
    for (QWidget* w : QApplication::allWidgets()) {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (w->isVisible() && (cls == objectName || cls.endsWith(suffix))) return w;
    }
    return nullptr;
}

// Finds a visible field by trying, in this order, its object name, the label beside it, its hint
// or tooltip, and its class. The first hit wins, so a more exact name should be used where two
// fields could match. Null when the window or the field is not there, which conditions read as
// "not yet".
QWidget* Road::widget(const QString& windowName, const QString& name)
{
    QWidget* w = window(windowName);
    if (!w) return nullptr;
    for (QWidget* c : w->findChildren<QWidget*>(name))
        if (c->isVisible()) return c;
    // A field without a name of its own is found as a person finds it: by
    // the label beside it, or by the hint it shows.
    for (QLabel* label : w->findChildren<QLabel*>()) {
        // Colons and accelerator marks are dropped from the label: "&Valor:" is found under
        // "Valor".
        if (!label->isVisible() || plain(label->text()).remove(u':').trimmed() != name) continue;
        // A buddy is the label's declared partner and needs no look at the layout.
        if (label->buddy()) return label->buddy();
        QWidget* holder = label->parentWidget();
        auto* form = holder ? qobject_cast<QFormLayout*>(holder->layout()) : nullptr;
        // The form may sit inside another layout, in which case the holder's own layout is not it;
        // the one that contains the label is searched among the layouts below the holder.
        if (!form) {
            for (QFormLayout* f : holder->findChildren<QFormLayout*>())
                if (f->indexOf(label) >= 0) form = f;
        }
        if (!form) continue;
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(label, &row, &role);
        // The label belongs to no row of this form, so the next label with the same text is tried.
        if (row < 0) continue;
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (field && field->widget()) return field->widget();
        // A field made of several widgets in a layout of its own, such as a box with a button
        // beside it, is represented by the first of them.
        if (field && field->layout() && field->layout()->count() > 0 && field->layout()->itemAt(0)->widget())
            return field->layout()->itemAt(0)->widget();
    }
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isVisible() && (e->placeholderText() == name || e->toolTip() == name)) return e;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && c->toolTip() == name) return c;
    // Or by its kind ("QPlainTextEdit"), the first one shown.
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && c->inherits(name.toLatin1().constData())) return c;
    return nullptr;
}

// An empty name takes the first visible table of the window, which is enough where it has just
// one.
QTableWidget* Road::grid(const QString& windowName, const QString& name)
{
    QWidget* w = window(windowName);
    if (!w) return nullptr;
    for (QTableWidget* g : w->findChildren<QTableWidget*>())
        if (g->isVisible() && (name.isEmpty() || g->objectName() == name)) return g;
    return nullptr;
}

// Null both when no dialog is open and when the one in front is of another kind.
QMessageBox* Road::messageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QString Road::widgetTree()
{
    QString out;
    for (QWidget* w : QApplication::topLevelWidgets()) tree(w, 0, out);
    return out;
}

// ---- common acts --------------------------------------------------------------

void Road::waitDialog(const QString& nameOrTitle, int timeoutMs)
{
    // Looks only at the dialog in front. One covered by a second modal dialog does not count until
    // the second is gone.
    waitUntil(QStringLiteral("o diálogo ") + nameOrTitle, [nameOrTitle] {
        QWidget* m = QApplication::activeModalWidget();
        return m && m->isVisible() && (m->objectName() == nameOrTitle || plain(m->windowTitle()) == nameOrTitle);
    }, timeoutMs);
}

// Waits for a message containing the words, takes a picture if a label is given, and answers it.
// The box is looked up again for the answer, which has no condition of its own and relies on the
// box still being open.
void Road::expectMessage(const QString& words, const QString& button, const QString& label)
{
    waitUntil(QStringLiteral("a mensagem \"%1\"").arg(words), [words] {
        QMessageBox* box = messageBox();
        return box && box->isVisible() && box->text().contains(words);
    });
    if (!label.isEmpty()) screenshot(label);
    then(QStringLiteral("o botão \"%1\" da mensagem").arg(button), [button] {
        QMessageBox* box = messageBox();
        for (QAbstractButton* b : box->buttons())
            if (plain(b->text()) == button) {
                // Return at once after the click: it may close the box, so neither the box nor its
                // button list is used again.
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // Reached only when no button bears the caption; the message's text goes into the report
        // to show what was asked instead.
        throw RoadFailure(QStringLiteral("a mensagem \"%1\" não tem o botão %2").arg(box->text(), button).toStdString());
    });
}

void Road::waitWindow(const QString& objectName)
{
    waitUntil(QStringLiteral("a janela ") + objectName, [objectName] { return window(objectName) != nullptr; });
}

// Queues one act that fills a field by keys, so the program sees the same events as from a
// keyboard. The field must be shown, enabled and not behind a modal dialog.
void Road::typeInto(const QString& windowName, const QString& field, const QString& text)
{
    act(QStringLiteral("digitar \"%1\" em %2").arg(text, field),
        [windowName, field] {
            QWidget* w = widget(windowName, field);
            return w && w->isEnabled() && reachable(w);
        },
        [windowName, field, text] {
            QWidget* w = widget(windowName, field);
            w->window()->activateWindow();
            w->setFocus(Qt::TabFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                // Old text is removed by key, not by setText, so the field's handlers see it go.
                // An empty field gets no Delete, which could otherwise trigger something on its
                // own.
                if (!e->text().isEmpty()) {
                    e->selectAll();
                    QTest::keyClick(e, Qt::Key_Delete);
                }
            }
            // A number box: what it held is typed over.
            if (auto* n = qobject_cast<QAbstractSpinBox*>(w)) n->selectAll();
            // Here the text goes in at the cursor, beside what the box already holds. "a\nb" is
            // typed as a, Return, b.
            if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
                // A text of several lines: typed line by line.
                const QStringList lines = text.split(u'\n');
                for (int i = 0; i < lines.size(); ++i) {
                    if (i > 0) QTest::keyClick(w, Qt::Key_Return);
                    QTest::keyClicks(w, lines[i]);
                }
                // No Tab for these: by default a text box takes it as a character and would add it
                // to the text.
                return;
            }
            QTest::keyClicks(w, text);
            // Leaving the field hands its text over to the form.
            QTest::keyClick(w, Qt::Key_Tab);
        });
}

// Queues two acts, since the list needs time to open: one opens it by key, the other waits for it
// and takes the item. alsoWords narrows the search when several items contain the words.
void Road::pick(const QString& windowName, const QString& field, const QString& words, const QString& alsoWords)
{
    act(QStringLiteral("abrir a lista %1").arg(field),
        [windowName, field] {
            QWidget* w = widget(windowName, field);
            return w && w->isEnabled() && reachable(w);
        },
        [windowName, field] {
            auto* combo = qobject_cast<QComboBox*>(widget(windowName, field));
            if (!combo) throw RoadFailure(QStringLiteral("%1 não é uma lista").arg(field).toStdString());
            combo->window()->activateWindow();
            combo->setFocus(Qt::TabFocusReason);
            // F4 opens the list, editable or not.
            QTest::keyClick(combo, Qt::Key_F4);
        });
    // Shared by the calls of the condition, which is asked again on each tick; minus one means the
    // list has not been seen open yet.
    auto opened = std::make_shared<qint64>(-1);
    act(QStringLiteral("escolher \"%1\" em %2").arg(words, field),
        [windowName, field, opened] {
            auto* combo = qobject_cast<QComboBox*>(widget(windowName, field));
            if (!combo || !combo->view()->isVisible()) return false;
            if (*opened < 0) *opened = clock().elapsed();
            // The list must have been open for more than 300 ms: first seen at 1000, it is used
            // from 1301 on.
            return clock().elapsed() - *opened > 300;
        },
        [windowName, field, words, alsoWords] {
            auto* combo = qobject_cast<QComboBox*>(widget(windowName, field));
            int found = -1;
            // A whole match goes first, ignoring case and outer blanks, so that "Venda" is not
            // lost to an earlier "Venda futura". alsoWords plays no part here.
            for (int i = 0; i < combo->count() && found < 0; ++i)
                if (combo->itemText(i).trimmed().compare(words, Qt::CaseInsensitive) == 0) found = i;
            // Only if nothing matched whole: the first item containing the words and, if given,
            // alsoWords too.
            for (int i = 0; i < combo->count() && found < 0; ++i)
                if (combo->itemText(i).contains(words, Qt::CaseInsensitive) &&
                    (alsoWords.isEmpty() || combo->itemText(i).contains(alsoWords, Qt::CaseInsensitive)))
                    found = i;
            if (found < 0) {
                combo->hidePopup();
                throw RoadFailure(QStringLiteral("a lista %1 não tem \"%2\"").arg(field, words).toStdString());
            }
            QAbstractItemView* view = combo->view();
            // The row is counted in the combo's own column and below its root; without these a
            // model with several columns or levels would give another cell.
            const QModelIndex index = view->model()->index(found, combo->modelColumn(), view->rootIndex());
            view->scrollTo(index);
            // The item under the pointer is the list's current one; Enter takes it.
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_Return);
            // The key is handled before keyClick returns, so the choice can be checked at once; a
            // box that refused or changed it fails here and not in a later act.
            if (combo->currentIndex() != found)
                throw RoadFailure(QStringLiteral("a lista %1 ficou em \"%2\"").arg(field, combo->currentText()).toStdString());
        });
}

// Like pick, but by mouse, and it also proves that the list is really to be seen: below the field
// and uncovered on the screen. The words must be contained in an item, ignoring case.
void Road::pickWithMouse(const QString& windowName, const QString& field, const QString& words, const QString& label)
{
    // Looks the box up on each call, and is copied into the acts below.
    const auto combo = [windowName, field] { return qobject_cast<QComboBox*>(widget(windowName, field)); };
    act(QStringLiteral("abrir a lista %1 com o mouse").arg(field),
        [combo] { return combo() && combo()->isEnabled() && reachable(combo()); },
        [combo] { QTest::mouseClick(combo(), Qt::LeftButton, {}, combo()->rect().center()); });
    auto opened = std::make_shared<qint64>(-1);
    act(QStringLiteral("ver a lista %1 desenhada abaixo do campo").arg(field),
        [combo, opened] {
            QWidget* list = combo() ? combo()->view()->window() : nullptr;
            // Visible is what Qt intends, exposed is what the window system has put on the screen;
            // the picture compared below needs the second.
            if (!list || !list->isVisible() || !list->windowHandle() || !list->windowHandle()->isExposed())
                return false;
            if (*opened < 0) *opened = clock().elapsed();
            // The list gets more than 500 ms after its first exposure before its pixels are
            // compared.
            return clock().elapsed() - *opened > 500;
        },
        [combo, field] {
            QComboBox* box = combo();
            QWidget* list = box->view()->window();
            const QRect fieldRect(box->mapToGlobal(QPoint(0, 0)), box->size());
            const QRect listRect(list->mapToGlobal(QPoint(0, 0)), list->size());
            // bottom() of a QRect is the last row inside it: a field at 100 with height 24 ends at
            // 123. A list starting at 123 or lower passes, at 122 it fails.
            if (listRect.top() < fieldRect.bottom())
                throw RoadFailure(QStringLiteral("a lista %1 abriu sobre o campo (%2 acima de %3)")
                                      .arg(field)
                                      .arg(listRect.top())
                                      .arg(fieldRect.bottom())
                                      .toStdString());
            // What the screen shows where the list lies is the list itself,
            // not a window over it nor nothing.
            const QImage screen = QGuiApplication::primaryScreen()
                                      ->grabWindow(0, listRect.x(), listRect.y(), listRect.width(), listRect.height())
                                      .toImage()
                                      .convertToFormat(QImage::Format_RGB32);
            // The widget drawn into a picture of its own, to compare with the screen. Both are
            // brought to the same format, so equal colours give equal pixel values.
            const QImage own = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
            qint64 same = 0, all = 0;
            // Only the area common to both pictures is counted, in case their sizes differ.
            for (int y = 0; y < std::min(screen.height(), own.height()); ++y)
                for (int x = 0; x < std::min(screen.width(), own.width()); ++x, ++all)
                    if (screen.pixel(x, y) == own.pixel(x, y)) ++same;
            // At least nine of ten pixels must agree: 90 of 100 passes, 89 gives 890 < 900 and
            // fails. An empty area fails too, as it would prove nothing.
            if (all == 0 || same * 10 < all * 9)
                throw RoadFailure(QStringLiteral("a lista %1 não aparece na tela (%2 de %3 pontos iguais)")
                                      .arg(field)
                                      .arg(same)
                                      .arg(all)
                                      .toStdString());
        });
    screenshot(label);
    act(QStringLiteral("clicar em \"%1\" na lista %2").arg(words, field), [combo] { return combo()->view()->isVisible(); },
        [combo, field, words] {
            QComboBox* box = combo();
            int found = -1;
            // There is no pass for a whole match here: with "10" standing before "1", the words
            // "1" take "10".
            for (int i = 0; i < box->count() && found < 0; ++i)
                if (box->itemText(i).contains(words, Qt::CaseInsensitive)) found = i;
            if (found < 0) {
                box->hidePopup();
                throw RoadFailure(QStringLiteral("a lista %1 não tem \"%2\"").arg(field, words).toStdString());
            }
            QAbstractItemView* view = box->view();
            const QModelIndex index = view->model()->index(found, box->modelColumn(), view->rootIndex());
            view->scrollTo(index);
            // Item views handle the mouse in their viewport, and visualRect is in its coordinates.
            // Scrolling first brings the item into it.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            // Both must hold after the click: the right item chosen and the list closed.
            if (box->currentIndex() != found || view->isVisible())
                throw RoadFailure(
                    QStringLiteral("o clique na lista %1 deixou \"%2\"").arg(field, box->currentText()).toStdString());
        });
}

// Presses Insert in the grid and demands exactly one row more, counted right after the key. An
// empty gridName means the window's only or first visible table.
void Road::insertRow(const QString& windowName, const QString& gridName)
{
    act(QStringLiteral("nova linha em %1").arg(gridName.isEmpty() ? windowName : gridName),
        [windowName, gridName] { return grid(windowName, gridName) != nullptr; },
        [windowName, gridName] {
            QTableWidget* g = grid(windowName, gridName);
            const int before = g->rowCount();
            g->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(g, Qt::Key_Insert);
            if (g->rowCount() != before + 1)
                throw RoadFailure(QStringLiteral("Insert não abriu uma linha (%1 linhas)").arg(g->rowCount()).toStdString());
        });
}

// Fills one cell in three acts: open the editor, type or choose, and see the value arrive in the
// grid. Rows count from zero, while the act's caption shows row + 1. The text must not be empty,
// since the last act waits for a cell with content.
void Road::cell(const QString& windowName, const QString& gridName, int row, const QString& column,
                const QString& text)
{
    // Finds the column by its heading, so a walk does not depend on the order of the columns.
    // Minus one if no heading matches; columns without a heading item are passed over.
    auto columnOf = [](QTableWidget* g, const QString& title) {
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->horizontalHeaderItem(c) && plain(g->horizontalHeaderItem(c)->text()) == title) return c;
        return -1;
    };
    act(QStringLiteral("abrir a célula %1 da linha %2").arg(column).arg(row + 1),
        [windowName, gridName, row] {
            QTableWidget* g = grid(windowName, gridName);
            // Waits until the row exists, so a cell may be queued right after insertRow.
            return g && g->rowCount() > row;
        },
        [windowName, gridName, row, column, columnOf] {
            QTableWidget* g = grid(windowName, gridName);
            const int c = columnOf(g, column);
            if (c < 0) throw RoadFailure(QStringLiteral("a grade não tem a coluna %1").arg(column).toStdString());
            g->setFocus(Qt::MouseFocusReason);
            g->setCurrentCell(row, c);
            g->scrollToItem(g->item(row, c));
            // F2 opens the cell's editor, as a double click does.
            QTest::keyClick(g, Qt::Key_F2);
        });
    act(QStringLiteral("digitar \"%1\" na célula %2").arg(text, column),
        [windowName, gridName] { return cellEditor(grid(windowName, gridName)) != nullptr; },
        [windowName, gridName, text] {
            QWidget* editor = cellEditor(grid(windowName, gridName));
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                int found = -1;
                // Takes the first item containing the text. The current item is reached by arrows
                // afterwards, not set, so the editor's own key handling is put to the test.
                for (int i = 0; i < combo->count() && found < 0; ++i)
                    if (combo->itemText(i).contains(text, Qt::CaseInsensitive)) found = i;
                if (found < 0) throw RoadFailure(QStringLiteral("a lista da célula não tem \"%1\"").arg(text).toStdString());
                // The cell's arrows move in the grid, not in its list: Alt+Down
                // opens the list below the cell, whose arrows take the item.
                QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
                QAbstractItemView* list = combo->view();
                if (!list || !list->isVisible())
                    throw RoadFailure(QStringLiteral("Alt+Seta não abriu a lista da célula").toStdString());
                // From row 0 to row 2 this takes two Downs. With no current item the row is -1, so
                // it starts with Down as well. The limit ends the loop when the arrows are not
                // moving the list, which would otherwise hang here.
                for (int tries = 0; list->currentIndex().row() != found; ++tries) {
                    if (tries > combo->count())
                        throw RoadFailure(QStringLiteral("as setas não chegam a \"%1\" na lista").arg(text).toStdString());
                    QTest::keyClick(list, list->currentIndex().row() < found ? Qt::Key_Down : Qt::Key_Up);
                }
                QTest::keyClick(list, Qt::Key_Return);
                if (combo->currentIndex() != found)
                    throw RoadFailure(QStringLiteral("a lista da célula não escolheu \"%1\"").arg(text).toStdString());
                // The first Return took the item in the list; this one goes to the editor, to hand
                // the value to the grid.
                QTest::keyClick(combo, Qt::Key_Return);
                return;
            }
            if (auto* e = qobject_cast<QLineEdit*>(editor)) {
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                QTest::keyClicks(e, text);
                QTest::keyClick(e, Qt::Key_Return);
                return;
            }
            throw RoadFailure(QStringLiteral("a célula abriu um editor desconhecido: %1")
                                  .arg(QString::fromLatin1(editor->metaObject()->className()))
                                  .toStdString());
        });
    act(QStringLiteral("a célula %1 com \"%2\"").arg(column, text),
        [windowName, gridName, row, column, columnOf] {
            QTableWidget* g = grid(windowName, gridName);
            if (!g) return false;
            const int c = columnOf(g, column);
            // The editor must be gone as well, or the next act could still find it open. The
            // content is checked for being there, not compared with what was typed, and has five
            // seconds to arrive.
            return c >= 0 && g->item(row, c) && !g->item(row, c)->text().isEmpty() && !cellEditor(g);
        },
        nullptr, 5000);
}

// Takes the emptied field as the sign of a saved record. The field should therefore have held
// something before, or the wait is over at its first look.
void Road::expectSaved(const QString& windowName, const QString& field)
{
    waitUntil(QStringLiteral("o registro salvo (%1 em branco de novo)").arg(field), [windowName, field] {
        // An open dialog means that the outcome is not settled yet.
        if (QApplication::activeModalWidget()) return false;
        QWidget* w = window(windowName);
        auto* list = w ? w->findChild<QTreeWidget*>(QStringLiteral("ListViewErrors")) : nullptr;
        // Looked at before the field, so a refusal is reported with its own errors instead of as a
        // timeout.
        if (list && list->isVisible() && list->topLevelItemCount() > 0) {
            QStringList errors;
            for (int i = 0; i < list->topLevelItemCount(); ++i) errors << list->topLevelItem(i)->text(0);
            throw RoadFailure(("a gravação foi recusada: " + errors.join(QStringLiteral(" | "))).toStdString());
        }
        auto* e = qobject_cast<QLineEdit*>(widget(windowName, field));
        return e && e->text().trimmed().isEmpty();
    });
}

// The counterpart of expectSaved: the step goes on only if the refusal is listed. A matching line
// in a hidden list is not enough.
void Road::expectListedError(const QString& windowName, const QString& words, const QString& label)
{
    waitUntil(QStringLiteral("o erro \"%1\" na lista de erros").arg(words), [windowName, words] {
        QWidget* w = window(windowName);
        auto* list = w ? w->findChild<QTreeWidget*>(QStringLiteral("ListViewErrors")) : nullptr;
        if (!list) return false;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).contains(words)) return list->isVisible();
        return false;
    });
    screenshot(label);
}

// For use from within a running act only: it relies on tick having moved next_ past that act.
// build calls the usual queueing methods, and what they queue is run directly after the act,
// before the rest of the step.
void Road::insertNow(const std::function<void()>& build)
{
    std::vector<Act> added;
    // With the real list set aside, acts_ is empty and collects just what build queues, in its
    // order.
    std::swap(added, acts_);
    const QString step = step_;
    // start has cleared step_ by now, so the added acts borrow the step name of the running act,
    // which sits at next_ - 1. A failure among them then names the right step.
    step_ = added[next_ - 1].step;
    build();
    step_ = step;
    std::swap(added, acts_);
    // While act 3 runs, next_ is 4: two added acts become 4 and 5, and the old 4 becomes 6. A last
    // step that began at 4 then begins at 6.
    acts_.insert(acts_.begin() + static_cast<std::ptrdiff_t>(next_), added.begin(), added.end());
    // The last step moves on by the acts put before it.
    if (next_ <= lastStepBegins_) lastStepBegins_ += added.size();
}

// words and alsoWords serve a list, code serves a box to type in; only one of the two ways is
// taken.
void Road::typeOrPick(const QString& windowName, const QString& field, const QString& words,
                      const QString& alsoWords, const QString& code)
{
    // Decided when the step runs: the window shows a list or a code box.
    act(QStringLiteral("o campo %1").arg(field), [windowName, field] { return widget(windowName, field) != nullptr; },
        [this, windowName, field, words, alsoWords, code] {
            const bool list = qobject_cast<QComboBox*>(widget(windowName, field)) != nullptr;
            insertNow([&] {
                if (list) pick(windowName, field, words, alsoWords);
                else typeInto(windowName, field, code);
            });
        });
}

// Opens a record through the window's search. The key must lead to exactly one record, since the
// first row is opened without comparing it.
void Road::locate(const QString& windowName, const QString& key)
{
    click(windowName, QStringLiteral("Localizar"));
    typeInto(windowName, QStringLiteral("EditLocate"), key);
    act(QStringLiteral("Enter na pesquisa"), [windowName] { return widget(windowName, QStringLiteral("EditLocate")); },
        [windowName] {
            QWidget* e = widget(windowName, QStringLiteral("EditLocate"));
            // typeInto left the field with Tab, so the focus is brought back before Enter.
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Return);
        });
    act(QStringLiteral("abrir o registro encontrado"),
        [windowName] {
            QTableWidget* g = grid(windowName, QStringLiteral("gridLocate"));
            return g && g->rowCount() > 0;
        },
        [windowName, key] {
            QTableWidget* g = grid(windowName, QStringLiteral("gridLocate"));
            // Several hits fail at once instead of opening a record that may be the wrong one.
            if (g->rowCount() != 1)
                throw RoadFailure(QStringLiteral("a pesquisa de %1 achou %2 registros").arg(key).arg(g->rowCount()).toStdString());
            // The view takes mouse events in its viewport, and visualRect gives the row's place
            // there.
            doubleClick(g->viewport(), g->visualRect(g->model()->index(0, 0)).center());
        });
    // The result grid going out of sight is the sign that the record has taken its place.
    waitUntil(QStringLiteral("o registro aberto"), [windowName] { return grid(windowName, QStringLiteral("gridLocate")) == nullptr; });
}

// Runs the assessment for the whole list of months with F9, checks the message it ends with, and
// then selects the working month.
void Road::assess(const QString& windowName)
{
    auto monthItem = [this, windowName]() -> QTreeWidgetItem* {
        auto* tree = window(windowName) ? window(windowName)->findChild<QTreeWidget*>(QStringLiteral("TreeViewMeses")) : nullptr;
        if (!tree || !tree->topLevelItem(0)) return nullptr;
        // Children count from zero, months from one: March, 3, is child 2. child() gives null if
        // the tree has fewer, and the condition goes on waiting.
        return tree->topLevelItem(0)->child(values_.month - 1);
    };
    auto clickItem = [windowName](QTreeWidgetItem* item) {
        QTreeWidget* tree = item->treeWidget();
        tree->scrollToItem(item);
        // A tree item is no widget, so the click goes to the viewport at the item's place, which
        // is right only after the scroll.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    // The months before the working one must be assessed first: the list
    // of months as a whole is chosen, as at the start of a year.
    act(QStringLiteral("a relação de meses na árvore"), [monthItem] { return monthItem() != nullptr; },
        [monthItem, clickItem] { clickItem(monthItem()->parent()); });
    press(windowName, QKeySequence(Qt::Key_F9));
    // Any message ends this wait, a refusal too; its text is judged two acts later. The assessment
    // may take up to a minute.
    waitUntil(QStringLiteral("o fim da apuração"), [] {
        QMessageBox* box = messageBox();
        return box && box->isVisible();
    }, 60000);
    screenshot(QStringLiteral("mensagem"));
    then(QStringLiteral("a apuração terminou bem"), [] {
        QMessageBox* box = messageBox();
        // Read before the click, after which the box may be gone.
        const QString text = box->text();
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        if (!text.contains(QStringLiteral("apurado(s) com sucesso")))
            throw RoadFailure(("a apuração disse: " + text).toStdString());
    });
    // Held back until the message has closed, as it would keep the click from the tree.
    act(QStringLiteral("o mês apurado na árvore"), [monthItem] { return monthItem() && !messageBox(); },
        [monthItem, clickItem] { clickItem(monthItem()); });
}

// Opens the print preview, takes its picture as label-previa and closes it again, so the next act
// finds the window as it was.
void Road::preview(const QString& windowName, const QString& label)
{
    click(windowName, QStringLiteral("Imprimir"));
    waitWindow(QStringLiteral("PreviewWindow"));
    act(QStringLiteral("a prévia desenhada"), nullptr, [] { QTest::qWait(500); });
    screenshot(label + QStringLiteral("-previa"));
    click(QStringLiteral("PreviewWindow"), QStringLiteral("Fechar"));
    waitUntil(QStringLiteral("a prévia fechada"), [] { return window(QStringLiteral("PreviewWindow")) == nullptr; });
}

// Prints to PDF through the program's own menu and save dialog, then checks the file on disk. A
// full path is the better choice: a relative one is looked up from the program's working directory
// in the last act.
void Road::exportPdf(const QString& windowName, const QString& file)
{
    act(QStringLiteral("abrir a lista de saídas da impressão"),
        [windowName] { return widget(windowName, QStringLiteral("mnuDevice")) != nullptr; },
        [windowName] {
            auto* device = qobject_cast<QToolButton*>(widget(windowName, QStringLiteral("mnuDevice")));
            // showMenu does not return until the menu closes. The acts that choose from the menu
            // run from the ticks inside its loop.
            device->showMenu();  // the button's arrow
        });
    act(QStringLiteral("escolher PDF"),
        [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The beginning of the caption is enough, so an entry such as "PDF..." is found too.
            for (QAction* a : menu->actions())
                if (plain(a->text()).startsWith(QStringLiteral("PDF"))) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            throw RoadFailure("a lista de saídas não tem PDF");
        });
    act(QStringLiteral("imprimir para o PDF"),
        [windowName] {
            QWidget* w = widget(windowName, QStringLiteral("def_btnPrinter"));
            // With the menu still open, the click would only close it and not reach the button.
            return w && !QApplication::activePopupWidget();
        },
        [windowName] { QTest::mouseClick(qobject_cast<QAbstractButton*>(widget(windowName, QStringLiteral("def_btnPrinter"))), Qt::LeftButton); });
    waitDialog(QStringLiteral("Salvar como"));
    // The empty window name stands for the dialog in front, here and in the acts that follow.
    act(QStringLiteral("o nome do arquivo ") + file,
        [] { return widget(QString(), QStringLiteral("fileNameEdit")) != nullptr; },
        [file] {
            auto* name = qobject_cast<QLineEdit*>(widget(QString(), QStringLiteral("fileNameEdit")));
            name->setFocus();
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClicks(name, file);
        });
    screenshot(QStringLiteral("salvar-como"));
    // On a busy machine the dialog may judge the name before its folder's
    // listing came in and keep "Salvar" off: as a person would, the name is
    // typed again until the button comes on.
    auto typed = std::make_shared<QElapsedTimer>();
    typed->start();
    waitUntil(QStringLiteral("o botão \"Salvar\" ligado"), [file, typed] {
        auto* name = qobject_cast<QLineEdit*>(widget(QString(), QStringLiteral("fileNameEdit")));
        // No name field any more means the dialog has gone; the wait ends and the click on the
        // button settles the matter.
        if (!name) return true;
        for (QAbstractButton* b : name->window()->findChildren<QAbstractButton*>())
            if (b->isVisible() && plain(b->text()) == QStringLiteral("Salvar") && b->isEnabled()) return true;
        // Typing starts the clock again, so more than two seconds pass between two attempts and
        // the dialog has time to judge the name.
        if (typed->elapsed() > 2000) {
            name->setFocus();
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClicks(name, file);
            typed->start();
        }
        return false;
    });
    click(QString(), QStringLiteral("Salvar"));
    expectMessage(QStringLiteral("Arquivo gravado em"), QStringLiteral("OK"));
    // A message alone does not prove the file: it must exist under the name given and hold at
    // least one byte.
    then(QStringLiteral("o arquivo gravado onde o usuário disse"), [file] {
        if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
            throw RoadFailure(("não há PDF em " + file).toStdString());
    });
}

// The caption must match whole, apart from the accelerator mark. The button is waited for until it
// is enabled and no dialog stands in front of it; a click that opens a dialog leaves the walk
// going on inside it.
void Road::click(const QString& windowName, const QString& buttonText)
{
    auto find = [windowName, buttonText]() -> QAbstractButton* {
        QWidget* w = window(windowName);
        if (!w) return nullptr;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && plain(b->text()) == buttonText) return b;
        return nullptr;
    };
    act(QStringLiteral("clicar em \"%1\"").arg(buttonText),
        [find] {
            QAbstractButton* b = find();
            return b && b->isEnabled() && reachable(b);
        },
        [find] { QTest::mouseClick(find(), Qt::LeftButton); });
}

namespace {

QMainWindow* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

// An item by its caption, or by the caption's beginning ("Finalizar" for
// "Finalizar <product>").
QAction* menuItem(const QList<QAction*>& actions, const QString& text)
{
    // Whole captions go first over the full list, so an entry "Nota" is not lost to an earlier
    // "Nota fiscal".
    for (QAction* a : actions)
        if (a->isVisible() && plain(a->text()) == text) return a;
    for (QAction* a : actions)
        if (a->isVisible() && plain(a->text()).startsWith(text)) return a;
    return nullptr;
}

}  // namespace

// path must not be empty. Its first caption, looked for in the menu bar, decides the way, and the
// acts of that way are put behind this one.
void Road::menu(const QStringList& path)
{
    // On a wide screen the window keeps its registries', movements' and
    // reports' menus in the side panel instead of the menu bar: the walk
    // takes the way the screen shows.
    act(QStringLiteral("menu ") + path.join(QStringLiteral(" → ")),
        [] { return mainWindow() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); },
        [this, path] {
            const bool inBar = menuItem(mainWindow()->menuBar()->actions(), path.first()) != nullptr;
            insertNow([&] {
                if (inBar) menuBarPath(path);
                else sidePanelPath(path);
            });
        });
}

// The first caption is a section of the panel, the others lead down its tree. The path needs at
// least two captions, or no tree item can be found.
void Road::sidePanelPath(const QStringList& path)
{
    const QString what = QStringLiteral("painel lateral ") + path.join(QStringLiteral(" → "));
    auto section = [path]() -> QAbstractButton* {
        QWidget* bar = mainWindow() ? mainWindow()->findChild<QWidget*>(QStringLiteral("def_OutlookBar")) : nullptr;
        if (!bar) return nullptr;
        for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
            if (b->isVisible() && plain(b->text()) == path.first()) return b;
        return nullptr;
    };
    act(what, [section] { return section() != nullptr; },
        [section] { QTest::mouseClick(section(), Qt::LeftButton); });
    // Follows path[1], path[2] and so on from the top level of each visible tree, and gives the
    // item only when the whole path was found. A tree where a caption is missing is left for the
    // next one.
    auto node = [path]() -> QTreeWidgetItem* {
        QWidget* bar = mainWindow() ? mainWindow()->findChild<QWidget*>(QStringLiteral("def_OutlookBar")) : nullptr;
        if (!bar) return nullptr;
        for (QTreeWidget* tree : bar->findChildren<QTreeWidget*>()) {
            if (!tree->isVisible()) continue;
            QTreeWidgetItem* at = nullptr;
            for (int i = 1; i < path.size(); ++i) {
                QTreeWidgetItem* found = nullptr;
                const int count = at ? at->childCount() : tree->topLevelItemCount();
                for (int c = 0; c < count && !found; ++c) {
                    QTreeWidgetItem* item = at ? at->child(c) : tree->topLevelItem(c);
                    if (plain(item->text(0)) == path[i]) found = item;
                }
                if (!found) break;
                at = found;
                if (i == path.size() - 1) return at;
            }
        }
        return nullptr;
    };
    act(what + QStringLiteral(": ") + path.last(), [node] { return node() != nullptr; },
        [node] {
            QTreeWidgetItem* item = node();
            QTreeWidget* tree = item->treeWidget();
            // An item under a closed parent has no place on the screen, so all its ancestors are
            // opened before its rectangle is asked for.
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        });
}

// Opens the top menu, then queues one act per further caption, since each submenu has to come up
// before its entries can be taken.
void Road::menuBarPath(const QStringList& path)
{
    const QString what = QStringLiteral("menu ") + path.join(QStringLiteral(" → "));
    then(what, [path] {
        QMenuBar* bar = mainWindow()->menuBar();
        mainWindow()->activateWindow();
        QAction* top = menuItem(bar->actions(), path.first());
        if (!top || !top->isEnabled())
            throw RoadFailure(QStringLiteral("o menu não tem \"%1\"").arg(path.first()).toStdString());
        bar->setActiveAction(top);
    });
    for (int i = 1; i < path.size(); ++i) {
        const bool last = i == path.size() - 1;
        const QString name = path[i];
        act(what + QStringLiteral(": ") + name,
            [name] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                // The popup must contain the entry: until the submenu is up, the active popup is
                // still the menu above it.
                return menu && menu->isVisible() && menuItem(menu->actions(), name);
            },
            [name, last] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QAction* a = menuItem(menu->actions(), name);
                if (!a->isEnabled()) throw RoadFailure(QStringLiteral("\"%1\" está desabilitado").arg(name).toStdString());
                // The item under the pointer is the menu's active one; Enter
                // opens its submenu or issues it.
                menu->setActiveAction(a);
                // Enter issues an entry and may open a dialog that keeps this call waiting; Right
                // only opens the submenu for the next act.
                if (last || !a->menu()) QTest::keyClick(menu, Qt::Key_Return);
                else QTest::keyClick(menu, Qt::Key_Right);
            });
    }
}

// Sends a key to a window or to a named panel in one. Only the first combination of the sequence
// is pressed.
void Road::press(const QString& windowName, const QKeySequence& key)
{
    act(QStringLiteral("tecla ") + key.toString(),
        [windowName] { return window(windowName) != nullptr; },
        [windowName, key] {
            QWidget* w = window(windowName);
            w->window()->activateWindow();
            // The keys of a form reach it while the focus is inside it, as
            // after a click into it.
            QWidget* focus = QApplication::focusWidget();
            // Concerns a panel inside a window: without the focus in it, the key would go to the
            // panel itself. The first visible, enabled child that takes focus by click gets it.
            if (!w->isWindow() && !(focus && (focus == w || w->isAncestorOf(focus)))) {
                for (QWidget* c : w->findChildren<QWidget*>())
                    if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::ClickFocus)) {
                        c->setFocus(Qt::MouseFocusReason);
                        break;
                    }
            }
            const QKeyCombination k = key[0];
            QTest::keyClick(keyTarget(w), k.key(), k.keyboardModifiers());
        });
}

void Road::screenshot(const QString& label)
{
    // Step number and name are copied when queued, as they change while later steps are built.
    // Step 3 "abrir" with the label "lista" becomes 03-abrir-lista.png.
    then(QStringLiteral("a imagem ") + label, [this, label, n = stepNumber_, name = step_] {
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        shot.save(QDir(values_.outputFolder)
                      .filePath(QStringLiteral("%1-%2-%3.png").arg(n, 2, 10, QLatin1Char('0')).arg(name, label)));
    });
}

// Starts the walk if the environment asks for it. To be called once, when the program's event loop
// is running or about to run.
void startWalk()
{
    const QString output = qEnvironmentVariable("KELVANE_ROAD_OUTPUT");
    // Without an output folder the program runs as usual, untouched by the walk.
    if (output.isEmpty()) return;
    // Static, because the ticks keep a pointer to the road long after this function has returned.
    static std::unique_ptr<Road> road;
    road = std::make_unique<Road>(Road::Values{output, qEnvironmentVariable("FISCAL_SUPERVISOR_PASSWORD"),
                                               qEnvironmentVariable("KELVANE_ROAD_NEW_PASSWORD"),
                                               QDate::currentDate().month()});
    // Builds the whole queue before anything runs, in the order of roadSteps(). The last of these
    // steps is the one tick marks as the end of the walk.
    for (const Step& s : roadSteps()) {
        road->beginStep(QString::fromUtf8(s.name));
        s.build(*road);
    }
    road->start();
}

}  // namespace fiscal::road
