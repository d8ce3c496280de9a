#pragma once
// The controls of the typed figures in the declaration windows with a
// month tree (DMA, DME): each control writes its figure when the user
// changes it and marks the month for saving, and is filled from the figure
// when another month is chosen, without that fill counting as an edit.

#include "dma/dma_form.h"

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace fiscal::dma {

class FigureControls {
public:
    // edited: called after each change the user makes.
    explicit FigureControls(std::function<void()> edited);

    // "edtLayout": the year of the file's layout.
    QSpinBox* layoutYear(QWidget* parent, int* field);
    // A box ticked for "S", clear for "N".
    void flag(QCheckBox* box, QString* field);
    // "edtBalanco".
    QDateEdit* balanceDate(QWidget* parent, QDate* field);
    // "cboContador": an empty first line, then "name - id - C.R.C. … - C.P.F. …".
    QComboBox* accountant(QWidget* parent, const std::vector<DmaAccountantRow>& rows, int* field);
    // An amount in "1.234,56"; a text that is no amount is refused with a
    // message and the figure kept.
    QLineEdit* money(Currency* field);
    // A count from 0 to 9,999,999.
    QSpinBox* count(QWidget* parent, std::int64_t* field);

    // Puts every figure into its control.
    void show();
    // Enables or disables every control, save those left out.
    void enable(bool on, const QList<QWidget*>& leftOut = {});
    // A fill of a control of the window's own (not made here).
    void onShow(std::function<void()> fill) { fills_ << std::move(fill); }
    bool showing() const { return showing_; }

private:
    void changed();

    std::function<void()> edited_;
    QList<QWidget*> controls_;
    QList<std::function<void()>> fills_;
    bool showing_ = false;
};

}  // namespace fiscal::dma
