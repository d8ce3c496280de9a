/*
 * Builds the frame shared by the wizards: a drawn picture at the side, a stack of pages beside it
 * and the two walking buttons below. Which page comes next is decided by paginas_; the notebook
 * merely shows the page number reported there. "Avançar" runs ValidaPagina first, then either
 * accepts the dialog on the last page or moves on, so an exception from the check leaves the page
 * where it is. A derived wizard hands in its own notebook through setNotebook, and its overrides
 * of AtualizaBotoes and ValidaPagina are reached from here by virtual call.
 */
#include "exchange/forms/dlg_export_import.h"

#include "actions/action_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fiscal::exchange {

namespace {

// The wizard's picture: two documents and the arrows between them on the
// program's blue, drawn here so that no picture file has to travel along.
QPixmap wizardPicture()
{
    const QSize size(150, 215);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x9a));
    sky.setColorAt(1, QColor(0xcf, 0xe0, 0xf4));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);

    // The text lines start 10 below the top edge, stand 8 apart and stop 6 before the bottom. The
    // sheet at top 24 with height 70 gets seven, at y 34, 42 and so on to 82.
    const auto sheet = [&p](QRectF r) {
        p.setPen(QPen(QColor(0x55, 0x66, 0x77), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(QPen(QColor(0xa0, 0xb4, 0xc8), 1.5));
        for (qreal y = r.top() + 10; y < r.bottom() - 6; y += 8) p.drawLine(QPointF(r.left() + 7, y), QPointF(r.right() - 7, y));
    };
    sheet(QRectF(20, 24, 60, 70));
    sheet(QRectF(70, 121, 60, 70));

    p.setPen(QPen(QColor(0xf2, 0xa9, 0x00), 5, Qt::SolidLine, Qt::RoundCap));
    // Without this the white brush left by the sheets would fill the area enclosed by the open
    // curves.
    p.setBrush(Qt::NoBrush);
    QPainterPath down;
    down.moveTo(90, 50);
    down.cubicTo(125, 60, 125, 90, 108, 108);
    p.drawPath(down);
    QPainterPath up;
    up.moveTo(60, 165);
    up.cubicTo(25, 155, 25, 125, 42, 106);
    p.drawPath(up);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(98, 106), QPointF(116, 102), QPointF(106, 118)}));
    p.drawPolygon(QPolygonF({QPointF(52, 108), QPointF(34, 112), QPointF(44, 96)}));
    return pixmap;
}

}  // namespace

TsysDlgExport_Import::TsysDlgExport_Import(QWidget* parent)
    : FormDialog(parent), imgAssistente_(new QLabel), labAssistente_(new QLabel(QStringLiteral("Assistente Tarvel®"))),
      notebook_(new QStackedWidget), btnVoltar_(new QPushButton(textoBotaoVoltar())),
      btnAvancar_(new QPushButton(textoBotaoAvancar()))
{
    setObjectName(QStringLiteral("sysDlgExport_Import"));
    setWindowTitle(QStringLiteral("Assistente de Exportação e Importação"));
    setHeading(QStringLiteral("Exportando e Importando dados"));
    setDescription(QStringLiteral("Selecione abaixo as opções e clique em Avançar."));
    resize(715, 370);

    imgAssistente_->setObjectName(QStringLiteral("imgAssistente"));
    imgAssistente_->setPixmap(wizardPicture());
    imgAssistente_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    labAssistente_->setObjectName(QStringLiteral("labAssistente"));
    labAssistente_->setAlignment(Qt::AlignHCenter);
    QFont bold = labAssistente_->font();
    bold.setBold(true);
    labAssistente_->setFont(bold);
    notebook_->setObjectName(QStringLiteral("pgPaginas"));

    auto* side = new QVBoxLayout;
    side->addWidget(imgAssistente_);
    side->addWidget(labAssistente_);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(side);
    row->addWidget(notebook_, 1);
    body()->addLayout(row, 1);

    btnVoltar_->setObjectName(QStringLiteral("btnVoltar"));
    btnAvancar_->setObjectName(QStringLiteral("btnAvancar"));
    btnVoltar_->setEnabled(false);
    // "Avançar" stays off until a derived wizard enables it, since the base AtualizaBotoes changes
    // its text but not whether it is enabled.
    btnAvancar_->setEnabled(false);
    btnAvancar_->setDefault(true);
    addButton(btnVoltar_);
    addButton(btnAvancar_);
    connect(btnVoltar_, &QPushButton::clicked, this, &TsysDlgExport_Import::btnVoltarClick);
    connect(btnAvancar_, &QPushButton::clicked, this, &TsysDlgExport_Import::btnAvancarClick);
}

void TsysDlgExport_Import::setNotebook(QStackedWidget* notebook)
{
    // The same notebook must be refused as well as null: it would be put in its own place and then
    // deleted.
    if (!notebook || notebook == notebook_) return;
    QWidget* old = notebook_;
    // The cast relies on the constructor's row being the first item of body(); putting something
    // before that row would break it.
    auto* row = static_cast<QHBoxLayout*>(body()->itemAt(0)->layout());
    row->replaceWidget(old, notebook);
    row->setStretchFactor(notebook, 1);
    // Deleted once control is back in the event loop, so a pointer taken from notebook() before
    // the swap must not be kept.
    old->deleteLater();
    notebook_ = notebook;
    mostraPagina();
}

void TsysDlgExport_Import::mostraPagina()
{
    const int page = paginas_.paginaMostrada();
    // A page number the notebook does not have, as with the still empty base notebook, leaves the
    // display unchanged.
    if (page >= 0 && page < notebook_->count()) notebook_->setCurrentIndex(page);
}

void TsysDlgExport_Import::ProximaPagina()
{
    if (paginas_.ProximaPagina()) mostraPagina();
    // Runs even when there was no further page, so the buttons are right in both cases.
    AtualizaBotoes();
}

void TsysDlgExport_Import::PaginaAnterior()
{
    if (paginas_.PaginaAnterior()) mostraPagina();
    AtualizaBotoes();
}

void TsysDlgExport_Import::AtualizaBotoes()
{
    btnVoltar_->setEnabled(paginas_.voltarHabilitado());
    btnAvancar_->setText(paginas_.textoAvancar());
}

void TsysDlgExport_Import::btnAvancarClick()
{
    core::RunAction([this] {
        ValidaPagina();
        if (paginas_.naUltimaPagina()) {
            accept();
            return;
        }
        ProximaPagina();
    });
}

void TsysDlgExport_Import::btnVoltarClick()
{
    core::RunAction([this] { PaginaAnterior(); });
}

// reject() is virtual, so a derived wizard can refuse the closing or ask first.
void TsysDlgExport_Import::btnFecharClick() { reject(); }

}  // namespace fiscal::exchange
