// Main window: output buttons, set-points and mode selectors. Every control
// only posts tasks to the worker, which runs them on its next tick.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "inversionwait.h"
#include "loggers.h"
#include "ps_thread.h"
#include "supplyview.h"

#include <QComboBox>
#include <QSignalBlocker>

void MainWindow::on_on_button_clicked()
{
    mainWindowLogger->trace("on_on_button_clicked called");
    thread->set_task(ps_thread::TaskOutputOn);
}

void MainWindow::on_off_button_clicked()
{
    mainWindowLogger->trace("on_off_button_clicked called");
    thread->set_task(ps_thread::TaskOutputOff);
}

void MainWindow::on_reset_button_clicked()
{
    mainWindowLogger->trace("on_reset_button_clicked called");
    thread->set_task(ps_thread::TaskReset);
}

// The set buttons send the set-point the worker holds: the spin boxes hand it
// over on every value change (and once at construction).
void MainWindow::on_set_current_button_clicked()
{
    mainWindowLogger->trace("on_set_current_button_clicked called");
    thread->set_task(ps_thread::TaskWriteCurrent);
    setPolarity(ui->current_spin->value());
}

void MainWindow::on_ramp_current_button_clicked()
{
    mainWindowLogger->trace("on_ramp_current_button_clicked called");
    thread->set_task(ps_thread::TaskWriteCurrentRamp);
    setPolarity(ui->current_spin->value());
}

void MainWindow::on_set_voltage_button_clicked()
{
    mainWindowLogger->trace("on_set_voltage_button_clicked called");
    thread->set_task(ps_thread::TaskWriteVoltage);
    setPolarity(ui->voltage_spin->value());
}

void MainWindow::on_ramp_voltage_button_clicked()
{
    mainWindowLogger->trace("on_ramp_voltage_button_clicked called");
    thread->set_task(ps_thread::TaskWriteVoltageRamp);
    setPolarity(ui->voltage_spin->value());
}

void MainWindow::on_current_spin_valueChanged(double value)
{
    mainWindowLogger->trace("on_current_spin_valueChanged called, current_set = {}", value);
    thread->set_current(value);
}

void MainWindow::on_voltage_spin_valueChanged(double value)
{
    mainWindowLogger->trace("on_voltage_spin_valueChanged called, voltage_set = {}", value);
    thread->set_voltage(value);
}

void MainWindow::setPolarity(double value)
{
    mainWindowLogger->trace("setPolarity called, value = {}", value);
    ps_data live;
    thread->get_ps_data(live);
    if (InversionWait::needed(live.capabilities, live.polarity, value))
        InversionWait::run(this);
}

// Each mode change is followed by a save and a read-back, so the selector is
// set again from what the supply reports rather than from the user's pick.
// The save goes only once the supply accepted the mode: a refused mode is
// never stored.

namespace
{
// What a list shows while the supply's mode is not known: an entry of its
// own, last and not choosable, so the closed list says it (a placeholder
// text is not painted by every Qt 5.15).
const char notKnownText[] = "not known";

bool hasNotKnownEntry(const QComboBox* list)
{
    return list->count() > 0 && list->itemData(list->count() - 1, Qt::UserRole).toString() == notKnownText;
}

ps_task modeStep(int id, const QString& param = QString())
{
    ps_task step = ps_thread::step(id, param);
    step.needs_acceptance = true;
    return step;
}
} // namespace

void MainWindow::showMode(QComboBox* list, int index)
{
    const QSignalBlocker blocker(list);
    if (index != SupplyView::noEntry) {
        list->setCurrentIndex(index);
        if (hasNotKnownEntry(list))
            list->removeItem(list->count() - 1);
        return;
    }
    if (!hasNotKnownEntry(list)) {
        list->addItem(tr(notKnownText), QString::fromLatin1(notKnownText));
        // Qt::UserRole - 1 holds an entry's flags in the list's model.
        list->setItemData(list->count() - 1, QVariant(0), Qt::UserRole - 1);
    }
    list->setCurrentIndex(list->count() - 1);
}

bool MainWindow::isModeChoice(const QComboBox* list, int index) const
{
    return index >= 0 && !(hasNotKnownEntry(list) && index == list->count() - 1);
}

void MainWindow::on_comboBox_TriggerMode_currentIndexChanged(int index)
{
    mainWindowLogger->trace("on_comboBox_TriggerMode_currentIndexChanged called, index = {}", index);
    if (!isModeChoice(ui->comboBox_TriggerMode, index))
        return;
    thread->post_action(
        {modeStep(ps_thread::TaskWriteTriggerMode, index != 0 ? QStringLiteral("1") : QStringLiteral("0")),
         ps_thread::step(ps_thread::TaskSave), ps_thread::step(ps_thread::TaskReadTriggerMode)});
}

void MainWindow::on_comboBoxFloatMode_currentIndexChanged(int index)
{
    mainWindowLogger->trace("on_comboBoxFloatMode_currentIndexChanged called, index = {}", index);
    if (!isModeChoice(ui->comboBoxFloatMode, index))
        return;
    thread->post_action(
        {modeStep(ps_thread::TaskWriteFloatMode, index != 0 ? QStringLiteral("F") : QStringLiteral("N")),
         ps_thread::step(ps_thread::TaskSave), ps_thread::step(ps_thread::TaskReadFloatMode)});
}

void MainWindow::on_comboBox_Loop_currentIndexChanged(int index)
{
    mainWindowLogger->trace("regulation_mode_changed called, index = {}", index);
    if (!isModeChoice(ui->comboBox_Loop, index))
        return;
    ps_data live;
    thread->get_ps_data(live);
    // Only a loop the supply reported is one it is already in.
    if (index == SupplyView::loopIndex(live.loop_mode)) {
        mainWindowLogger->debug("Index is not set for loop mode V or I");
        return;
    }
    QList<ps_task> steps;
    if (index == SupplyView::LoopCurrent) {
        mainWindowLogger->debug("Set LOOP_I_INDEX");
        steps << modeStep(ps_thread::TaskLoopCurrent);
    } else if (index == SupplyView::LoopVoltage) {
        mainWindowLogger->debug("Set LOOP_V_INDEX");
        steps << modeStep(ps_thread::TaskLoopVoltage);
    } else {
        mainWindowLogger->error("Invalid index for loop mode");
        return;
    }
    thread->post_action(steps << ps_thread::step(ps_thread::TaskSave)
                              << ps_thread::step(ps_thread::TaskReadLoopMode));
}

void MainWindow::on_comboBox_Upmode_currentIndexChanged(int index)
{
    mainWindowLogger->trace("upmode_changed called, index = {}", index);
    if (!isModeChoice(ui->comboBox_Upmode, index))
        return;
    QList<ps_task> steps;
    switch (index) {
    case SupplyView::UpdateNormal:
        mainWindowLogger->debug("Set UPMODE_NORMAL_INDEX");
        steps << modeStep(ps_thread::TaskUpdateNormal);
        break;
    case SupplyView::UpdateAnalog:
        mainWindowLogger->debug("Set UPMODE_AIN_INDEX");
        steps << modeStep(ps_thread::TaskUpdateAnalog);
        break;
    case SupplyView::UpdateWaveform:
        mainWindowLogger->debug("Set UPMOD_WAVEFORM_INDEX");
        steps << modeStep(ps_thread::TaskUpdateWaveform);
        break;
    default:
        return;
    }
    thread->post_action(steps << ps_thread::step(ps_thread::TaskSave)
                              << ps_thread::step(ps_thread::TaskReadUpdateMode));
}

// The display side: a selector set from a report posts nothing, its signals
// are blocked while it changes.

void MainWindow::update_trigger_mode(ps_data data)
{
    mainWindowLogger->trace("trigger_mode_changed called");
    ui->comboBox_TriggerMode->setEnabled(SupplyView::triggerSelectable(data.family, data.capabilities));
    showMode(ui->comboBox_TriggerMode, SupplyView::triggerIndex(data.trigger_mode));
}

void MainWindow::update_float_mode(ps_data data)
{
    mainWindowLogger->trace("update_float_mode called");
    showMode(ui->comboBoxFloatMode, SupplyView::floatIndex(data.float_mode));
}

void MainWindow::update_upmode(ps_data data)
{
    mainWindowLogger->trace("update_upmode called");
    const int index = SupplyView::updateModeIndex(data.update_mode);
    if (index == SupplyView::UpdateNormal)
        mainWindowLogger->debug("Set UPMODE_NORMAL_INDEX");
    else if (index == SupplyView::UpdateAnalog)
        mainWindowLogger->debug("Set UPMODE_AIN_INDEX");
    else if (index == SupplyView::UpdateWaveform)
        mainWindowLogger->debug("Set UPMOD_WAVEFORM_INDEX");
    showMode(ui->comboBox_Upmode, index);
}

void MainWindow::update_loop_mode(ps_data data)
{
    mainWindowLogger->trace("update_loop_mode called");
    const int loop = SupplyView::loopIndex(data.loop_mode);
    mainWindowLogger->debug("Set index for loop mode to {}", loop == SupplyView::LoopVoltage);
    showMode(ui->comboBox_Loop, loop);

    const int page = SupplyView::setPointPage(ui->comboBox_Upmode->currentIndex(), loop,
                                              ui->stackedWidget_Set->currentIndex());
    if (page == SupplyView::PageWaveform)
        mainWindowLogger->debug("stackedWidget_Set set to UPMOD_WAVEFORM_INDEX");
    else
        mainWindowLogger->debug("stackedWidget_Set set to {}", page);
    ui->stackedWidget_Set->setCurrentIndex(page);
}
