/*
 * Charts a year's movements of one tab: a stored procedure's rows become points, the points become
 * a picture, and the picture is shown in the dialog and handed to a report. GraficoMovimento holds
 * the steps that need no widget, and the dialog strings them together: Gerar runs recarrega,
 * redesenha and imprime in that order, because each uses what the one before left in pontos_ or
 * grafico_. Changing the tab reloads and redraws without printing, and changing the chart type
 * only redraws the points already held. Both do so only after a first successful load, which
 * aberto_ records. The chosen measure sits outside the dialog, in one variable shared by the whole
 * process.
 */
#include "books/graf_movimento.h"

#include "dialogs/message_boxes.h"
#include "report/sys_report.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryFile>
#include <QtMath>
#include <algorithm>

namespace fiscal::books {

namespace {

bool porQuantidade_ = true;  // the measure of the run: quantity until "&Valor"

// The text by which imprime recognises the template's image element; it is replaced there by the
// path of the picture file. An image element with another text keeps its own.
const QString kImagem = QStringLiteral("ppImage_grafico");

// Formats a figure for the bar labels and the pie legend alike. A quantity arrives as a double
// too, so it is rounded to a whole number (12.0 gives "12"), while a value goes through Currency
// and gets two decimals.
QString numero(double v, bool porQuantidade)
{
    return porQuantidade ? QString::number(qRound64(v))
                         : core::FormatCurr(QStringLiteral("#,##0.00"), Currency::fromDouble(v));
}

// Twelve colours, one for each month of a monthly pie. The pie takes them modulo the array's size,
// so a thirteenth point would start again with the first; the bars all use the first.
const QColor kCores[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                         QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                         QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
                         QColor(0x17, 0xbe, 0xcf), QColor(0x39, 0x3b, 0x79), QColor(0xad, 0x49, 0x4a)};

}  // namespace

// Entradas leaves the switch and shares the final return, so a value outside the enum also gets
// the entries procedure instead of an empty name. titulo falls back the same way, which keeps
// caption and data in step.
QString GraficoMovimento::procedimento(AbaGrafico aba)
{
    switch (aba) {
    case AbaGrafico::Saidas: return QStringLiteral("SP_ESTATISTICA_LANCA_SAIDA");
    case AbaGrafico::Servicos: return QStringLiteral("SP_ESTATISTICA_LANCA_SERVICO");
    case AbaGrafico::Entradas: break;
    }
    return QStringLiteral("SP_ESTATISTICA_LANCA_ENTRADA");
}

QString GraficoMovimento::titulo(AbaGrafico aba)
{
    switch (aba) {
    case AbaGrafico::Saidas: return QStringLiteral("GRÁFICO DAS SAÍDAS");
    case AbaGrafico::Servicos: return QStringLiteral("GRÁFICO DOS SERVIÇOS");
    case AbaGrafico::Entradas: break;
    }
    return QStringLiteral("GRÁFICO DAS ENTRADAS");
}

// The end is inclusive and one year ahead: for 2024 the list runs from "1995" to "2025", 31
// entries.
QStringList GraficoMovimento::anos(int anoCorrente)
{
    QStringList anos;
    for (int a = 1995; a <= anoCorrente + 1; ++a) anos << QString::number(a);
    return anos;
}

// Leap years come from QDate's calendar: 2024 gives "29", 2023 gives "28". parametros passes the
// result on as text.
QString GraficoMovimento::ultimoDiaFevereiro(int ano)
{
    return QString::number(QDate(ano, 2, 1).daysInMonth());
}

// A dialog opened later in the same run reads this in its constructor, so its two buttons start
// with the measure last chosen.
bool GraficoMovimento::quantidade() { return porQuantidade_; }
void GraficoMovimento::setQuantidade(bool porQuantidade) { porQuantidade_ = porQuantidade; }

// Keeps the name PEMPRESA, which carrega translates before the call. The period is the index of
// the combo box, limited to 0 to 2, so the -1 of a box without a selection becomes "0", the
// monthly chart.
db::Params GraficoMovimento::parametros(int empresa, int filial, int ano, int periodo, bool porQuantidade)
{
    return {{QStringLiteral("PEMPRESA"), empresa},
            {QStringLiteral("PID_FILIAL"), filial},
            {QStringLiteral("PANO"), QString::number(ano)},
            {QStringLiteral("PULT_DIA_FEVEREIRO"), ultimoDiaFevereiro(ano)},
            {QStringLiteral("PTIPO"), QString::number(std::clamp(periodo, 0, 2))},
            {QStringLiteral("PVALOR_QTD"), porQuantidade ? QStringLiteral("1") : QStringLiteral("0")}};
}

std::vector<PontoGrafico> GraficoMovimento::carrega(db::Connection& c, AbaGrafico aba, const db::Params& parametros)
{
    // The procedures name the company PID_EMPRESA; the form's PEMPRESA is
    // the same value.
    db::Params entrada;
    // Only the company's name changes; the other parameters keep their names, values and order.
    for (const auto& [nome, valor] : parametros)
        entrada.push_back({nome == QLatin1String("PEMPRESA") ? QStringLiteral("PID_EMPRESA") : nome, valor});
    // Remembers who owns the transaction. One that was already active belongs to the caller and is
    // neither committed nor rolled back here.
    const bool iniciou = c.startTransactionIfNone();
    std::vector<db::Row> linhas;
    try {
        linhas = c.selectProcedure(procedimento(aba), entrada);
        if (iniciou) c.commitIfActive();
    } catch (...) {
        // The rollback comes before the rethrow, so the dialog's message box does not appear while
        // a transaction started here is still open.
        if (iniciou) c.rollbackIfActive();
        throw;
    }
    std::vector<PontoGrafico> pontos;
    for (const db::Row& r : linhas) {
        PontoGrafico p;
        p.mes = r.value(QStringLiteral("RMES")).toDate();
        p.valor = r.value(QStringLiteral("RVALOR")).toDouble();
        // An invalid date has month 0, which names no month, so such a point keeps its value and
        // gets an empty label.
        p.rotulo = p.mes.isValid() ? core::LongMonthName(p.mes.month()) : QString();
        pontos.push_back(p);
    }
    return pontos;
}

// An empty list counts as no movement, since all_of is true for an empty range. The test looks at
// each value and not at the sum: +5 and -5 are movement, though they total zero.
bool GraficoMovimento::semMovimento(const std::vector<PontoGrafico>& pontos)
{
    return std::all_of(pontos.begin(), pontos.end(), [](const PontoGrafico& p) { return p.valor == 0; });
}

// Divides the width into equal steps and gives each bar 70% of its step, centred. With four points
// in an area 860 wide, a step is 215, a bar 150.5 and the margin on either side 32.25. The result
// has the same size and order as the points, which desenha relies on when it pairs bar i with
// point i.
std::vector<QRectF> GraficoMovimento::barras(const std::vector<PontoGrafico>& pontos, const QRectF& area)
{
    std::vector<QRectF> r;
    if (pontos.empty()) return r;
    double maior = 0;
    for (const PontoGrafico& p : pontos) maior = std::max(maior, p.valor);
    const double passo = area.width() / static_cast<double>(pontos.size());
    const double largura = passo * 0.7;
    for (size_t i = 0; i < pontos.size(); ++i) {
        // Scaled to the largest value: 50 beside a maximum of 200 in an area 380 high gives 95. A
        // negative value gets height 0, and the test on maior avoids a division by zero when no
        // value is positive.
        const double altura = maior > 0 ? area.height() * std::max(pontos[i].valor, 0.0) / maior : 0;
        r.emplace_back(area.left() + passo * static_cast<double>(i) + (passo - largura) / 2, area.bottom() - altura,
                       largura, altura);
    }
    return r;
}

// Draws on an image of its own and touches no widget. Title and measure take the top 56 pixels in
// both kinds of chart; the bars then return early and the rest of the method is the pie.
QImage GraficoMovimento::desenha(const std::vector<PontoGrafico>& pontos, bool pizza, const QString& titulo,
                                 bool porQuantidade, QSize tamanho)
{
    QImage img(tamanho, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background must be painted first.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont fonte(QStringLiteral("DejaVu Sans"), 10);
    p.setFont(fonte);
    QFont negrito = fonte;
    negrito.setBold(true);
    negrito.setPointSize(13);
    p.setFont(negrito);
    p.drawText(QRectF(0, 8, tamanho.width(), 30), Qt::AlignCenter, titulo);
    p.setFont(fonte);
    const QString medida = porQuantidade ? QStringLiteral("Quantidade de lançamentos") : QStringLiteral("Valor contábil");
    p.drawText(QRectF(0, 36, tamanho.width(), 20), Qt::AlignCenter, medida);

    if (!pizza) {
        // The margins hold the texts around the bars. At 960 by 540 the area spans 70 to 930
        // across and 80 to 460 down, leaving 80 pixels above for the title and the tallest bar's
        // figure, and 80 below for the slanted labels.
        const QRectF area(70, 80, tamanho.width() - 100, tamanho.height() - 160);
        p.setPen(Qt::black);
        p.drawLine(area.bottomLeft(), area.bottomRight());
        p.drawLine(area.bottomLeft(), area.topLeft());
        const std::vector<QRectF> r = barras(pontos, area);
        for (size_t i = 0; i < r.size(); ++i) {
            p.fillRect(r[i], kCores[0]);
            p.drawRect(r[i]);
            // Reaches 20 pixels past the bar on each side, so that a long figure fits above a
            // narrow bar. The text is the real value: a bar of height 0 can stand under a negative
            // number.
            const QRectF valor(r[i].left() - 20, r[i].top() - 18, r[i].width() + 40, 16);
            p.drawText(valor, Qt::AlignCenter, numero(pontos[i].valor, porQuantidade));
            // Moves the origin below the bar's centre and turns it 30 degrees clockwise, so long
            // month names run downwards instead of into each other. Without the restore the next
            // bar would be drawn in the turned coordinates.
            p.save();
            p.translate(r[i].center().x(), area.bottom() + 8);
            p.rotate(30);
            p.drawText(QRectF(0, 0, 110, 16), Qt::AlignLeft | Qt::AlignVCenter, pontos[i].rotulo);
            p.restore();
        }
        return img;
    }

    double total = 0;
    // Negative values count as zero, here and for each slice, so no share can be negative or
    // exceed 100%.
    for (const PontoGrafico& ponto : pontos) total += std::max(ponto.valor, 0.0);
    // The circle is limited by both sides to leave room for the legend: at 960 by 540 it is the
    // smaller of 528 and 440, so it ends at x = 480 and the legend's boxes start at 520.
    const double lado = std::min(tamanho.width() * 0.55, tamanho.height() - 100.0);
    const QRectF circulo(40, 70, lado, lado);
    // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 * 16 puts the first slice at twelve o'clock, and the negative spans below run
    // clockwise: a quarter of the total is -1440.
    int inicio = 90 * 16;
    for (size_t i = 0; i < pontos.size(); ++i) {
        const double v = std::max(pontos[i].valor, 0.0);
        const int angulo = total > 0 ? qRound(-360.0 * 16 * v / total) : 0;
        p.setBrush(kCores[i % std::size(kCores)]);
        p.setPen(Qt::white);
        // A point without a share draws no slice but still gets its legend row. The start advances
        // by the rounded span, so each slice begins exactly where the last one ended.
        if (angulo != 0) p.drawPie(circulo, inicio, angulo);
        inicio += angulo;
        // The legend beside the pie.
        const double y = 80 + 24.0 * static_cast<double>(i);
        p.setPen(Qt::black);
        p.drawRect(QRectF(circulo.right() + 40, y, 14, 14));
        p.fillRect(QRectF(circulo.right() + 41, y + 1, 13, 13), kCores[i % std::size(kCores)]);
        // The number is formatted with a point and then given the decimal comma: 25 of 100 reads "
        // (25,0%)". With a total of zero there is no percentage to show.
        const QString pct = total > 0 ? QStringLiteral(" (%1%)").arg(100.0 * v / total, 0, 'f', 1).replace(u'.', u',')
                                      : QString();
        p.drawText(QRectF(circulo.right() + 62, y - 2, 320, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   pontos[i].rotulo + QStringLiteral(": ") + numero(pontos[i].valor, porQuantidade) + pct);
    }
    return img;
}

// Builds the widgets first and connects them last, so filling the tabs and selecting the first
// chart type does not run the slots while the dialog is half built. The order of the tabs and of
// the two lists matters: aba, pizza and parametros work with the bare index.
TsysFormGrafMovimento::TsysFormGrafMovimento(core::TsysControl& control, db::Connection& database, QWidget* parent)
    : FormDialog(parent), control_(control), database_(database)
{
    setObjectName(QStringLiteral("TsysFormGrafMovimento"));
    setWindowTitle(QStringLiteral("Gráfico"));
    setHeading(QStringLiteral("Gráfico de Movimentações"));
    setDescription(QStringLiteral("Escolha o ano, o período, o tipo de gráfico e a medida e clique em \"Gerar\"."));

    PageControl1 = new QTabBar;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (const char* aba : {"&Entradas", "&Saídas", "Ser&viços"}) PageControl1->addTab(QString::fromUtf8(aba));
    body()->addWidget(PageControl1);

    Panel1 = new QLabel(GraficoMovimento::titulo(AbaGrafico::Entradas));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    QFont f = Panel1->font();
    f.setBold(true);
    Panel1->setFont(f);
    body()->addWidget(Panel1);

    Chart = new QLabel;
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setMinimumSize(640, 360);
    Chart->setAlignment(Qt::AlignCenter);
    Chart->setFrameShape(QFrame::StyledPanel);
    Chart->setStyleSheet(QStringLiteral("background: white"));
    body()->addWidget(Chart, 1);

    auto* opcoes = new QGroupBox;
    auto* g = new QGridLayout(opcoes);
    g->addWidget(new QLabel(QStringLiteral("Ano")), 0, 0);
    cboAnoEstatistica = new QComboBox;
    cboAnoEstatistica->setObjectName(QStringLiteral("cboAnoEstatistica"));
    cboAnoEstatistica->addItems(GraficoMovimento::anos());
    // For a year not in the list the selection stays where it was, on the first entry.
    cboAnoEstatistica->setCurrentText(QString::number(control_.year));
    g->addWidget(cboAnoEstatistica, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Período")), 0, 1);
    cboTipo = new QComboBox;
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems({QStringLiteral("Mensal"), QStringLiteral("Trimestral"), QStringLiteral("Semestral")});
    g->addWidget(cboTipo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo Grafíco")), 0, 2);
    lstTipoGrafico = new QListWidget;
    lstTipoGrafico->setObjectName(QStringLiteral("lstTipoGrafico"));
    lstTipoGrafico->addItems({QStringLiteral("Barra"), QStringLiteral("Pizza")});
    lstTipoGrafico->setCurrentRow(0);
    lstTipoGrafico->setMaximumHeight(48);
    lstTipoGrafico->setMaximumWidth(160);
    g->addWidget(lstTipoGrafico, 1, 2);
    btnQuantidade = new QPushButton(QStringLiteral("&Quantidade"));
    btnQuantidade->setObjectName(QStringLiteral("btnQuantidade"));
    btnValor = new QPushButton(QStringLiteral("&Valor"));
    btnValor->setObjectName(QStringLiteral("btnValor"));
    for (QPushButton* b : {btnQuantidade, btnValor}) b->setCheckable(true);
    btnQuantidade->setChecked(GraficoMovimento::quantidade());
    btnValor->setChecked(!GraficoMovimento::quantidade());
    g->addWidget(btnQuantidade, 1, 3);
    g->addWidget(btnValor, 1, 4);
    g->setColumnStretch(5, 1);
    body()->addWidget(opcoes);

    btnGerar = new QPushButton(QStringLiteral("&Gerar"));
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    addButton(btnGerar);

    connect(PageControl1, &QTabBar::currentChanged, this, [this] { abaMudou(); });
    connect(lstTipoGrafico, &QListWidget::currentRowChanged, this, [this] { redesenha(); });
    // Both buttons are set explicitly because a click on a checkable button toggles it; a second
    // click on the chosen one would otherwise leave neither checked. The click itself reads
    // nothing: the next load passes the new measure to the procedure.
    connect(btnQuantidade, &QPushButton::clicked, this, [this] {
        GraficoMovimento::setQuantidade(true);
        btnQuantidade->setChecked(true);
        btnValor->setChecked(false);
    });
    connect(btnValor, &QPushButton::clicked, this, [this] {
        GraficoMovimento::setQuantidade(false);
        btnQuantidade->setChecked(false);
        btnValor->setChecked(true);
    });
    connect(btnGerar, &QPushButton::clicked, this, [this] { Gerar(); });
    resize(900, 640);
}

// Defined here because the header only declares QTemporaryFile, and destroying the unique_ptr
// needs the complete type.
TsysFormGrafMovimento::~TsysFormGrafMovimento() = default;

// Relies on the tabs standing in the order of the enum's values. A tab bar without a current tab
// reports -1, which is read as the entries.
AbaGrafico TsysFormGrafMovimento::aba() const
{
    return static_cast<AbaGrafico>(std::max(PageControl1->currentIndex(), 0));
}

// Row 1 is "Pizza" as filled in the constructor; row 0 or no selection means bars.
bool TsysFormGrafMovimento::pizza() const
{
    return lstTipoGrafico->currentRow() == 1;
}

QString TsysFormGrafMovimento::arquivoGrafico() const
{
    return arquivo_ ? arquivo_->fileName() : QString();
}

// The caption follows the tab even before the first load; data is read only once a chart has been
// opened. Errors end here in a message, since this runs from a signal with no caller to handle
// them.
void TsysFormGrafMovimento::abaMudou()
{
    Panel1->setText(GraficoMovimento::titulo(aba()));
    if (!aberto_) return;
    try {
        recarrega();
        redesenha();
    } catch (const std::exception& e) {
        const QString texto = dynamic_cast<const db::Error*>(&e) ? static_cast<const db::Error&>(e).message()
                                                                  : QString::fromUtf8(e.what());
        core::ShowErrorMessage(QStringLiteral("Erro ao exibir o Gráfico !!! \n") + texto);
    }
}

// The points are replaced and aberto_ is set only after carrega returns, so a failed read leaves
// the previous points and state as they were.
void TsysFormGrafMovimento::recarrega()
{
    const int ano = cboAnoEstatistica->currentText().toInt();
    pontos_ = GraficoMovimento::carrega(
        database_, aba(),
        GraficoMovimento::parametros(control_.company, control_.branch, ano, cboTipo->currentIndex(),
                                     GraficoMovimento::quantidade()));
    aberto_ = true;
}

// Keeps the picture at its full size in grafico_ for the print and scales only the copy on screen,
// to the label's size at this moment.
void TsysFormGrafMovimento::redesenha()
{
    if (!aberto_) return;
    grafico_ = GraficoMovimento::desenha(pontos_, pizza(), GraficoMovimento::titulo(aba()) + QStringLiteral(" - ") +
                                                             cboAnoEstatistica->currentText(),
                                         GraficoMovimento::quantidade());
    Chart->setPixmap(QPixmap::fromImage(grafico_).scaled(Chart->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Catches errors of all three steps in one place. db::Error and ReportError carry their text in
// message(), so they are tried before the general what().
void TsysFormGrafMovimento::Gerar()
{
    try {
        recarrega();
        redesenha();
        // A year without movements has nothing to print.
        if (GraficoMovimento::semMovimento(pontos_)) return;
        imprime();
    } catch (const std::exception& e) {
        QString texto;
        if (auto* d = dynamic_cast<const db::Error*>(&e)) texto = d->message();
        else if (auto* r = dynamic_cast<const report::ReportError*>(&e)) texto = r->message();
        else texto = QString::fromUtf8(e.what());
        core::ShowErrorMessage(QStringLiteral("Erro ao exibir o Gráfico !!! \n") + texto);
    }
}

// Needs grafico_ drawn by redesenha. Writes the picture, points the template at it, fills the two
// data sets and prints to the screen; failures are thrown for Gerar to show.
void TsysFormGrafMovimento::imprime()
{
    // The picture goes to a file of this user's own, not to the shared
    // reports folder where the users of an installation would overwrite
    // each other's charts.
    arquivo_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("grafico-XXXXXX.bmp")));
    if (!arquivo_->open()) throw report::ReportError(QStringLiteral("Não foi possível criar o arquivo do gráfico."));
    // Opening was needed to create the file and turn XXXXXX into a unique name. It is closed again
    // because save opens it by that name.
    arquivo_->close();
    if (!grafico_.save(arquivo_->fileName(), "BMP"))
        throw report::ReportError(QStringLiteral("Não foi possível gravar o gráfico em ") + arquivo_->fileName());

    // The name is appended without a separator, so the folder must come with its own at the end.
    const QString modelo = core::ReportsFolderOf(control_) + QStringLiteral("grafico.rtm");
    report::Template t = report::loadTemplate(modelo);
    for (report::Band& b : t.bands)
        for (report::Element& e : b.elements)
            if (e.kind == report::ElementKind::Image && e.text == kImagem) e.text = arquivo_->fileName();
    report_.setTemplate(t);
    plGrafico_.setColumns({QStringLiteral("TITULO"), QStringLiteral("ANO")});
    plGrafico_.append({GraficoMovimento::titulo(aba()), cboAnoEstatistica->currentText()});
    report_.setDataSet(QStringLiteral("plGrafico"), &plGrafico_);
    const db::Row empresa = database_.selectOne(
        QStringLiteral("SELECT EM_NOMERAZAO FROM EMPRESA WHERE ID_EMPRESA = :E"), {{"E", control_.company}});
    def_plEmpresa_.setColumns({QStringLiteral("REM_NOMERAZAO")});
    // A company without a row prints a blank name instead of stopping the report.
    def_plEmpresa_.append({empresa.isEmpty() ? QString() : empresa.at(0).toString().trimmed()});
    report_.setDataSet(QStringLiteral("def_plEmpresa"), &def_plEmpresa_);
    report_.setBandEvent(QStringLiteral("ppDetailBand2BeforePrint"), [](report::LayoutContext&) {});
    report_.setAllowPrintToFile(true);
    report_.setDeviceType(report::deviceTypeName(report::Device::Screen));
    report_.print();
}

}  // namespace fiscal::books
