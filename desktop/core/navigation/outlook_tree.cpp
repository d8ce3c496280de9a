/*
 * Mirrors the menu commands the user may run into tool box pages, and paints a small hint panel
 * with a picture and a caption. Build walks the top-level security items, gets a page and tree for
 * each from Header, and lets fill add the nodes. Leaf nodes carry their menu action, which
 * NodeClick triggers, so a command takes the same path as from the menu. Pages are found again by
 * their numbered object names, so a rebuild refills them. The hint panel is independent of the
 * trees; its options decide the geometry, which captionRect and paintEvent must compute alike.
 */
#include "navigation/outlook_tree.h"

#include "mainwin/menu_security.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::core {

namespace {

// Only leaf nodes store an action under this role; for group nodes nodeItem returns null and a
// click does nothing.
constexpr int kItemRole = Qt::UserRole + 1;

bool hasVisibleChild(const QAction* item)
{
    if (!item->menu()) return false;
    for (const QAction* a : item->menu()->actions())
        if (!a->isSeparator() && a->isVisible()) return true;
    return false;
}

}  // namespace

QString TOutlookTreeView::NodeText(const QString& caption)
{
    QString text = caption;
    // Only the first ampersand goes: "&Notas" gives "Notas", and "A && B" gives "A & B".
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0) text.remove(at, 1);
    return text;
}

QAction* TOutlookTreeView::nodeItem(const QTreeWidgetItem* node)
{
    return node ? qobject_cast<QAction*>(node->data(0, kItemRole).value<QObject*>()) : nullptr;
}

void TOutlookTreeView::NodeClick(QTreeWidget* tree)
{
    if (!tree) return;
    QAction* item = nodeItem(tree->currentItem());
    if (!item || !tree->currentItem()->isSelected()) return;
    // The row does not stay highlighted, and the trigger comes last so that nothing here touches
    // the tree after the command has run.
    tree->clearSelection();
    item->trigger();
}

void TOutlookTreeView::Build(QMenuBar* menu, int screenWidth)
{
    // 1024 is the smallest width that gets the trees. Below it the method returns before hiding
    // anything, so it leaves the menu bar as it was.
    if (!bar_ || !menu || screenWidth <= 1023) return;
    // Restarting the count makes Header look up the pages of the previous build instead of adding
    // new ones.
    counter_ = 0;
    for (QAction* top : menu->actions()) {
        auto* item = qobject_cast<TMenuSecurity*>(top);
        if (!item) continue;
        // Called before the rights check so that the numbering follows the menu order whatever the
        // rights are, and so that the page of a menu no longer allowed is emptied.
        QTreeWidget* tree = Header(item->text());
        // Qt reports a hidden action as disabled, and this build hid the item
        // itself last time: then its rights say whether it is enabled.
        const bool enabled = item->isVisible() ? item->isEnabled() : item->hasAccess();
        if (!enabled) continue;
        fill(tree, item, nullptr);
        item->setVisible(false);
        tree->expandAll();
        // This emits no itemClicked, so no command runs.
        if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
    }
    if (first_) bar_->setCurrentWidget(first_);
}

QTreeWidget* TOutlookTreeView::Header(const QString& caption)
{
    ++counter_;
    const QString headerName = QStringLiteral("def_Header_%1").arg(counter_);
    QWidget* header = bar_->findChild<QWidget*>(headerName);
    QTreeWidget* tree = nullptr;
    if (header) {
        tree = header->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_%1").arg(counter_));
        // A reused page keeps its widgets, its caption and its click connection; only the nodes
        // are rebuilt.
        if (tree) tree->clear();
    } else {
        header = new QWidget;
        header->setObjectName(headerName);
        tree = new QTreeWidget(header);
        tree->setObjectName(QStringLiteral("def_Treeview_%1").arg(counter_));
        tree->setHeaderHidden(true);
        tree->setFrameShape(QFrame::NoFrame);
        tree->setCursor(Qt::PointingHandCursor);
        tree->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(header);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tree);
        // Connected only on creation; connecting again on each rebuild would run a command several
        // times per click.
        QObject::connect(tree, &QTreeWidget::itemClicked, tree, [tree] { NodeClick(tree); });
        // The tool box becomes an ancestor of the page here, which is what lets findChild reach it
        // in the next build.
        bar_->addItem(header, NodeText(caption));
    }
    if (!first_) first_ = header;
    return tree;
}

// Flattens the menu to two levels: every submenu becomes a top-level node, however deep it lies,
// and leaves hang under the nearest one. A menu holding submenu A, with leaf B and submenu C,
// which has leaf D, gives the top-level nodes A with B and C with D.
void TOutlookTreeView::fill(QTreeWidget* tree, QAction* item, QTreeWidgetItem* group)
{
    if (!item->menu()) return;
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
    for (QAction* child : item->menu()->actions()) {
        auto* security = qobject_cast<TMenuSecurity*>(child);
        // A plain submenu carries no rights of its own (its entries have
        // them): it is a group as long as any of its entries is shown, or
        // the books under "Relatórios" would be out of reach.
        const bool plainGroup = !security && child->menu() && child->isVisible() && hasVisibleChild(child);
        if (plainGroup) {
            auto* node = new QTreeWidgetItem(QStringList{NodeText(child->text())});
            node->setIcon(0, icon);
            tree->addTopLevelItem(node);
            fill(tree, child, node);
            continue;
        }
        // Entries without access are left out, not greyed. Separators and plain actions without a
        // submenu drop out here too.
        if (!security || !security->isVisible() || !security->isEnabled()) continue;
        auto* node = new QTreeWidgetItem(QStringList{NodeText(security->text())});
        node->setIcon(0, icon);
        // An item whose submenu shows nothing is treated as a leaf and stays clickable.
        if (hasVisibleChild(security)) {
            tree->addTopLevelItem(node);
            fill(tree, security, node);
        } else {
            // Stored as QObject* because nodeItem reads back exactly that type; the node does not
            // own the action.
            node->setData(0, kItemRole, QVariant::fromValue<QObject*>(security));
            // The group is null on the call from Build, so leaves directly below the top-level
            // menu become top-level nodes.
            if (group)
                group->addChild(node);
            else
                tree->addTopLevelItem(node);
        }
    }
}

// ---- Hint panel -------------------------------------------------------------------

TFourthHintPanel::TFourthHintPanel(QWidget* parent) : QWidget(parent)
{
    resize(171, 36);
}

void TFourthHintPanel::setCaption(const QString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void TFourthHintPanel::setOptions(const TFourthHintPanelOptions& options)
{
    options_ = options;
    update();
}

QPixmap TFourthHintPanel::panelPicture() const
{
    // A custom picture may be null; its width is then 0 and the caption moves left. Pixels of
    // TransparentColor are masked out when that colour is valid.
    if (options_.PanelImage == TFourthHintPanelImage::piCustom) {
        QPixmap picture = options_.CustomPanelImage;
        if (!picture.isNull() && options_.TransparentColor.isValid())
            picture.setMask(picture.createMaskFromColor(options_.TransparentColor));
        return picture;
    }
    QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
    switch (options_.PanelImage) {
    case TFourthHintPanelImage::piError: kind = QStyle::SP_MessageBoxCritical; break;
    case TFourthHintPanelImage::piQuestion: kind = QStyle::SP_MessageBoxQuestion; break;
    case TFourthHintPanelImage::piWarning:
    case TFourthHintPanelImage::piWarning2: kind = QStyle::SP_MessageBoxWarning; break;
    // Any other kind keeps the information icon chosen above.
    default: break;
    }
    return style()->standardIcon(kind).pixmap(16, 16);
}

QRect TFourthHintPanel::captionRect() const
{
    // LeftBorder is the margin on both sides, while RightBorder is the gap between picture and
    // caption. In a 171 by 36 panel with all three borders 4 and a 16-pixel picture, the inner
    // area starts at x 5 and is 161 wide; the caption starts at 25 and is 141 wide and 26 high.
    const QRect inner = rect().adjusted(options_.LeftBorder + 1, options_.TopBorder + 1, -(options_.LeftBorder + 1),
                                        -(options_.TopBorder + 1));
    const QPixmap picture = panelPicture();
    return inner.adjusted(picture.width() + options_.RightBorder, 0, 0, 0);
}

QString TFourthHintPanel::shownCaption() const
{
    QString text = caption_;
    text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    // Wrapped text is returned whole because paintEvent shortens it by height; a single line is
    // cut to the width here.
    if (options_.WordWrap) return text;
    return fontMetrics().elidedText(text, Qt::ElideRight, captionRect().width());
}

void TFourthHintPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor background = options_.BackgroundColor.isValid() ? options_.BackgroundColor
                                                                 : palette().color(QPalette::ToolTipBase);
    const QColor border = options_.BorderColor.isValid() ? options_.BorderColor : palette().color(QPalette::Dark);
    p.fillRect(rect(), background);
    p.setPen(border);
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, so without
    // the -1 they would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QPixmap picture = panelPicture();
    p.drawPixmap(options_.LeftBorder + 1, options_.TopBorder + 1, picture);
    int flags = 0;
    switch (options_.HorzAlignment) {
    case TFourthHintPanelHorzAlignment::haLeft: flags |= Qt::AlignLeft; break;
    case TFourthHintPanelHorzAlignment::haCenter: flags |= Qt::AlignHCenter; break;
    case TFourthHintPanelHorzAlignment::haRight: flags |= Qt::AlignRight; break;
    }
    switch (options_.VertAlignment) {
    case TFourthHintPanelVertAlignment::vaTop: flags |= Qt::AlignTop; break;
    case TFourthHintPanelVertAlignment::vaCenter: flags |= Qt::AlignVCenter; break;
    case TFourthHintPanelVertAlignment::vaBottom: flags |= Qt::AlignBottom; break;
    }
    if (options_.WordWrap) flags |= Qt::TextWordWrap;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ToolTipText));
    const QRect area = captionRect();
    QString text = shownCaption();
    if (options_.WordWrap) {
        // A wrapped text that runs past the bottom ends in an ellipsis on its last line.
        const int lines = qMax(1, area.height() / qMax(1, fontMetrics().lineSpacing()));
        const QRect needed = fontMetrics().boundingRect(area, flags, text);
        if (needed.height() > area.height()) {
            // The lines are treated as one long strip: an area 141 wide and 26 high with 13-pixel
            // line spacing holds 2 lines, so the text is cut to 282 pixels. The qMax calls above
            // prevent a division by zero and keep at least one line.
            text = fontMetrics().elidedText(text, Qt::ElideRight, area.width() * lines);
        }
    }
    p.drawText(area, flags, text);
}

void TFourthHintPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

void TFourthHintPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each of these feeds the painting: the font sets the measurements, the palette and enabled
    // state the colours, and the style the standard icons.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange
        || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

}  // namespace fiscal::core
