#pragma once
// The side navigator: one header per top-level security menu and, in each,
// a tree of the commands the user may run, mirroring the main menu after
// the rights were applied. A node click runs its menu item exactly as the
// menu would.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QToolBox>
#include <QWidget>

class QMenuBar;
class QAction;
class QToolBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {

class TOutlookTreeView {
public:
    // The bar is owned by the main window; this object only fills it.
    explicit TOutlookTreeView(QToolBox* bar) : bar_(bar) {}

    // Only for a screen wider than 1023 pixels; otherwise the bar is left
    // as it is.
    void Build(QMenuBar* menu, int screenWidth);
    // Forgets the first header, before a rebuild.
    void Reset() { first_ = nullptr; }

    QWidget* firstHeader() const { return first_; }
    // The menu item a node carries; null for group nodes.
    static QAction* nodeItem(const QTreeWidgetItem* node);
    // What a click on the tree's node does.
    static void NodeClick(QTreeWidget* tree);
    // "&Entradas" -> "Entradas": only the first "&" goes.
    static QString NodeText(const QString& caption);

private:
    QTreeWidget* Header(const QString& caption);
    void fill(QTreeWidget* tree, QAction* item, QTreeWidgetItem* group);

    QPointer<QToolBox> bar_;
    int counter_ = 0;
    QPointer<QWidget> first_;
};

enum class TFourthHintPanelImage { piError, piInformation, piQuestion, piWarning, piWarning2, piCustom };
enum class TFourthHintPanelVertAlignment { vaTop, vaCenter, vaBottom };
enum class TFourthHintPanelHorzAlignment { haLeft, haCenter, haRight };

struct TFourthHintPanelOptions {
    QColor BackgroundColor;  // invalid: the system's tooltip background
    QColor BorderColor;      // invalid: the system's button shadow
    int LeftBorder = 3;
    int TopBorder = 3;
    int RightBorder = 3;
    TFourthHintPanelImage PanelImage = TFourthHintPanelImage::piInformation;
    QPixmap CustomPanelImage;
    QColor TransparentColor;  // invalid: none
    bool WordWrap = true;
    TFourthHintPanelVertAlignment VertAlignment = TFourthHintPanelVertAlignment::vaTop;
    TFourthHintPanelHorzAlignment HorzAlignment = TFourthHintPanelHorzAlignment::haLeft;
};

// A small explanatory panel: a picture and a caption on a coloured,
// framed background.
class TFourthHintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFourthHintPanel(QWidget* parent = nullptr);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    const TFourthHintPanelOptions& Options() const { return options_; }
    void setOptions(const TFourthHintPanelOptions& options);
    QSize sizeHint() const override { return {171, 36}; }

    // The picture drawn for the options.
    QPixmap panelPicture() const;
    // Where the caption goes inside the panel, and the text as drawn (cut
    // with an ellipsis when it does not fit on one line without wrapping).
    QRect captionRect() const;
    QString shownCaption() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString caption_;
    TFourthHintPanelOptions options_;
};

}  // namespace fiscal::core
