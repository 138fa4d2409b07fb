#include "output/Traitement.h"

#include "app/App.h"
#include "app/EditNum.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgAskOverWrite.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/SaveRow.h"
#include "platform/Canvas.h"
#include "platform/ItemIdentity.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Memory.h"
#include "platform/Modal.h"
#include "render/Tools.h"

// Qt
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent>

// Standard
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Holds back the user's clicks and keys while a run must end before its caller goes on; the
// boxes the run itself shows still take their answer.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // The window manager's close box counts as input too: quitting halfway is not asked for.
        const bool closeBox = event->type() == QEvent::Close && event->spontaneous();
        if (!IsUserInput(event->type()) && !closeBox) return false;
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return true;
        if (const auto* window = qobject_cast<QWindow*>(target))
            return window != modal->windowHandle();
        const auto* widget = qobject_cast<QWidget*>(target);
        return !(widget && (widget == modal || modal->isAncestorOf(widget)));
    }
};

void ShowStopButton() {
    Tools& palette = Tools::instance();
    palette.ShowAgain(); // Stop is on it
    palette.PBChanged->setText(QStringLiteral("Stop"));
    palette.PBChanged->setEnabled(true);
    palette.PBChanged->setDefault(true);
    palette.update();
}

void RestorePaletteButton(const MW& mw) {
    Tools& palette = Tools::instance();
    palette.PBChanged->setText(mw.ToolsPBChangedCaption);
    palette.PBChanged->setEnabled(mw.ToolsPBChangedEnabled);
    palette.PBChanged->setDefault(mw.ToolsPBChangedDefault);
}

void NoFileItem(int row, const QString& name) {
    platform::MsgBox(ZuvadResize::StrPictureNum + QString::number(row) + ", " + name +
                     ZuvadResize::StrNotSaved);
}

const Image& EntryAt(int index) {
    if (index < 0 || index >= Dizere::Pictures.size())
        throw std::out_of_range("no picture at this index");
    return Dizere::Pictures[index];
}

// What a row's pixel work needs, copied off its record and the run's settings as they are now.
// Back into the source folder always at full size: a contact-size copy would replace the
// original with a reduced one, whatever the size popup says meanwhile.
output::SaveRowInput InputFor(const Image& entry, const MW& mw) {
    output::SaveRowInput in;
    in.record = entry.ImageData;
    in.path = entry.SrcImageFolder;
    in.maxCanvasSize = mw.MaxCanvasSize;
    in.fullSize = mw.SaveCase || mw.ContactSizeChoice != 0;
    in.printSize = mw.EFMaxSize->Value;
    return in;
}

} // namespace

template <typename Step> void Traitement::Guarded(Step step) {
    try {
        step();
    } catch (...) {
        Abandon();
    }
}

Traitement::Traitement(QObject* parent) : QObject(parent) {
    m_writer.setMaxThreadCount(1);
    m_renderers.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    connect(&m_render, &QFutureWatcher<output::SaveRowResult>::finished, this,
            [this] { Guarded([this] { Rendered(); }); });
    connect(&m_write, &QFutureWatcher<imaging::JpegWriteResult>::finished, this,
            [this] { Guarded([this] { Written(); }); });
}

bool Traitement::Run() {
    if (m_running) return false;
    m_running = true;
    m_failed = false;
    m_succeeded = false;
    m_notSaved.clear();
    m_newFiles.clear();
    try {
        StartSteps();
    } catch (...) {
        m_running = false;
        throw;
    }
    m_row = -1;
    ScheduleNextRow();
    return true;
}

bool Traitement::RunToEnd() {
    if (!Run()) return false;
    const InputBlocker blocker;
    QEventLoop loop;
    connect(this, &Traitement::Ended, &loop, &QEventLoop::quit);
    if (m_running) loop.exec();
    return m_succeeded;
}

void Traitement::StartSteps() {
    MW& mw = MW::instance();
    mw.STNbrSaved->show();
    App::instance().WritePreferences();
    mw.ProgressBar1->show();
    mw.ProgressBar1->setMaximum(mw.NbrSelectedPictures);
    mw.ProgressBar1->setValue(0);
    mw.NbrWritten = 0;
    const Tools& palette = Tools::instance();
    mw.ToolsPBChangedCaption = palette.PBChanged->text();
    mw.ToolsPBChangedEnabled = palette.PBChanged->isEnabled();
    mw.ToolsPBChangedDefault = palette.PBChanged->isDefault();
    ShowStopButton();
    // Back in the source folder a picture's own file is replaced unasked; any other file is asked
    // about, as in a target folder.
    m_ask = true;
    m_count = 0;
}

void Traitement::NextRow() {
    MW& mw = MW::instance();
    if (m_row > mw.NbrImages - 1) {
        EndSteps(m_row);
        return;
    }
    // The stop request is honoured only here, once per row: the picture in progress is finished.
    if (mw.ThreadInterrupted && !mw.SaveCase) {
        m_ahead.clear();
        mw.ProgressBar1->hide();
        mw.MyCanvas->hide();
        m_failed = true;
        EndSteps(m_row);
        return;
    }
    m_index = mw.GetCellTag(m_row, 0);
    const Image& entry = EntryAt(m_index);
    if (!entry.ImageData.Selected) {
        Counters();
        ScheduleNextRow();
        return;
    }
    const QFuture<output::SaveRowResult> result = TakeAhead(InputFor(entry, mw));
    LookAhead();
    m_render.setFuture(result);
}

QFuture<output::SaveRowResult> Traitement::TakeAhead(const output::SaveRowInput& in) {
    for (qsizetype i = 0; i < m_ahead.size(); ++i) {
        if (m_ahead[i].index != m_index) continue;
        const Ahead ahead = m_ahead.takeAt(i);
        if (output::SameWork(ahead.input, in)) return ahead.result;
        break;
    }
    return QtConcurrent::run(&m_renderers, output::RenderAndEncode, in);
}

void Traitement::LookAhead() {
    MW& mw = MW::instance();
    // The row in progress counts as one of the pictures in flight.
    const int room = std::max(1, m_renderers.maxThreadCount()) - 1;
    QList<Ahead> next;
    for (int row = m_row + 1; row < mw.NbrImages && next.size() < room; ++row) {
        const int index = mw.GetCellTag(row, 0);
        if (index < 0 || index >= Dizere::Pictures.size()) continue;
        const Image& entry = Dizere::Pictures[index];
        if (!entry.ImageData.Selected) continue;
        Ahead ahead{index, InputFor(entry, mw), {}};
        for (const Ahead& started : std::as_const(m_ahead))
            if (started.index == index && output::SameWork(started.input, ahead.input))
                ahead.result = started.result;
        if (!ahead.result.isValid())
            ahead.result = QtConcurrent::run(&m_renderers, output::RenderAndEncode, ahead.input);
        next.append(std::move(ahead));
    }
    // What no longer comes next is dropped; a render still going on finishes unheard.
    m_ahead = std::move(next);
}

void Traitement::Rendered() {
    MW& mw = MW::instance();
    // Taken out of the future, which the watcher keeps until the next row: no picture outlives its row.
    m_result = m_render.future().takeResult();
    const Image& entry = EntryAt(m_index);
    m_name = output::SavedFileName(entry.ImageData.NewName, entry.ImageData.IfPictureChanged(),
                                   mw.SaveCase, ZuvadBasic::GetDateAndTime("short"));
    if (m_result.jpeg.isEmpty() && m_result.error.isEmpty()) {
        // No box here: the end tells every checked picture that was not saved.
        NotWritten();
        Counters();
        ScheduleNextRow();
        return;
    }
    m_target =
        mw.DestinationFolder.isNull() ? platform::FolderItem() : mw.DestinationFolder.Child(m_name);
    if (m_target.isNull()) {
        NotWritten();
        NoFileItem(m_row, m_name);
        Counters();
        ScheduleNextRow();
        return;
    }
    AskAndWrite();
}

void Traitement::AskAndWrite() {
    const MW& mw = MW::instance();
    // Beach.png written back as Beach.jpg must not replace another picture so named unasked.
    const bool ownFile =
        mw.SaveCase && platform::SameItem(m_target.NativePath(), EntryAt(m_index).SrcImageFolder);
    if (m_target.Exists() && m_ask && !ownFile) {
        DlgAskOverWrite& dlg = DlgAskOverWrite::instance();
        dlg.STQuesion->setText(ZuvadResize::StrTheFile + m_target.Name() +
                               ZuvadResize::StrAlreadyExist);
        dlg.CBStopAsking->setChecked(!m_ask);
        dlg.Yes = false;
        platform::ShowModal(&dlg);
        const bool yes = dlg.Yes;
        if (yes) ShowStopButton();
        m_ask = !dlg.CBStopAsking->isChecked();
        if (!yes) {
            NotWritten();
            if (!m_ask) {
                EndSteps(m_row + 1);
                return;
            }
            Counters();
            ScheduleNextRow();
            return;
        }
    }
    if (m_result.jpeg.isEmpty()) {
        WriteFailed(m_result.error);
        return;
    }
    m_write.setFuture(
        QtConcurrent::run(&m_writer, imaging::WriteWhole, m_result.jpeg, m_target.NativePath()));
}

// The source's creation date is not copied: Linux cannot set a file's birth time.
void Traitement::Written() {
    MW& mw = MW::instance();
    const imaging::JpegWriteResult result = m_write.result();
    const QSize written = std::exchange(m_result, output::SaveRowResult()).size;
    if (!result) {
        WriteFailed(result.error);
        return;
    }
    if (mw.SaveCase) TakeWrittenPicture(written);
    ++m_count;
    Counters();
    ScheduleNextRow();
}

void Traitement::WriteFailed(const QString& why) {
    m_result = output::SaveRowResult();
    // The record keeps its pending transforms: they are in no file yet. The next pictures
    // would most likely fail alike, so the run ends here with its report.
    NotWritten();
    platform::MsgBox(ZuvadBasic::WriteFileError + ". (" + m_target.Name() + ")\n" + why,
                     platform::MsgNote, QString());
    Counters();
    EndSteps(m_row + 1);
}

namespace {

// The record describes the picture now in its file, its transforms done.
void DescribeWritten(int index, QSize written) {
    Photographie& rec = Dizere::Pictures[index].ImageData;
    rec.OriginalRwSh = double(written.width()) / double(written.height());
    rec.Width = written.width();
    rec.Height = written.height();
    MW::instance().InitChanges(index);
    rec.Clipping = false;
    rec.ClipTop = 0;
    rec.ClipLeft = 0;
    rec.ClippingDefined = false;
}

// The listed picture whose file is at path, or -1.
int ListedAt(const QString& path) {
    for (int i = 0; i < Dizere::Pictures.size(); ++i)
        if (platform::SameItem(Dizere::Pictures[i].SrcImageFolder, path)) return i;
    return -1;
}

} // namespace

void Traitement::TakeWrittenPicture(QSize written) {
    const QString source = EntryAt(m_index).SrcImageFolder;
    const QString target = m_target.NativePath();
    if (platform::SameItem(target, source)) {
        DescribeWritten(m_index, written);
        return;
    }
    // Beach.png stays as it was on the disk, so its record keeps describing it; the changes are
    // done, in Beach.jpg, which joins the list as a picture of its own.
    MW::instance().InitChanges(m_index);
    const int listed = ListedAt(target);
    if (listed >= 0) {
        DescribeWritten(listed, written);
        return;
    }
    for (const NewFile& file : m_newFiles)
        if (file.path == target) return;
    m_newFiles.append({target, written});
}

void Traitement::NotWritten() {
    m_failed = true;
    if (m_index >= 0 && m_index < Dizere::Pictures.size())
        m_notSaved.append(Dizere::Pictures[m_index].ImageData.NewName);
}

void Traitement::Counters() {
    MW& mw = MW::instance();
    mw.STNbrSaved->setText(QString::number(m_count) + ZuvadResize::StrFilesSaved);
    mw.ProgressBar1->setValue(m_count);
    mw.NbrWritten = m_count;
}

// Each row is a turn of the event loop of its own.
void Traitement::ScheduleNextRow() {
    ++m_row;
    QTimer::singleShot(0, this, [this] { Guarded([this] { NextRow(); }); });
}

void Traitement::EndSteps(int firstUnreached) {
    MW& mw = MW::instance();
    for (int row = firstUnreached; row < mw.NbrImages; ++row) {
        const int index = mw.GetCellTag(row, 0);
        if (index >= 0 && index < Dizere::Pictures.size() &&
            Dizere::Pictures[index].ImageData.Selected) {
            m_failed = true;
            m_notSaved.append(Dizere::Pictures[index].ImageData.NewName);
        }
    }
    mw.ProgressBar1->hide();
    if (mw.SaveCase) mw.ResetSelected();
    AddNewFiles();
    if (mw.SaveCase && m_count > 0) ShowCurrentAgain();
    Tools::instance().FinishTraiteImage();
    Finished();
}

// The canvas and the sliders show the current record as the save left it, transforms done.
void Traitement::ShowCurrentAgain() {
    MW& mw = MW::instance();
    if (mw.NbrImages <= 0) return;
    const int index = mw.GetCellTag(mw.LastRow, 0);
    if (index < 0 || index >= Dizere::Pictures.size()) return;
    Tools& palette = Tools::instance();
    const Photographie& rec = Dizere::Pictures[index].ImageData;
    palette.SliderEnabled = false;
    palette.SetSliders(rec.Rotation, rec.BrigthNess, rec.Contrast);
    mw.ShowPicture(index);
    palette.SliderEnabled = true;
}

// Checked, as a crop's new file is.
void Traitement::AddNewFiles() {
    MW& mw = MW::instance();
    bool added = false;
    for (const NewFile& file : std::exchange(m_newFiles, {})) {
        const platform::FolderItem item(file.path);
        if (!item.Exists() || ListedAt(file.path) >= 0) continue;
        int index = -1;
        mw.AddPictureToList(item, file.size, index);
        added = true;
    }
    if (!added) return;
    mw.NumberOfSelected();
    mw.SortList();
}

void Traitement::Abandon() {
    m_failed = true;
    MW& mw = MW::instance();
    try {
        platform::MsgBox("Catch " + ZuvadResize::StrFailureWritten);
        // Stays set until the next start clears it.
        mw.ThreadInterrupted = true;
        // Put back what the run took over, without its report: the bar, the counter, the
        // button, and after a save into the source folder the target and size choice it kept.
        mw.ProgressBar1->hide();
        mw.STNbrSaved->hide();
        mw.STNbrSaved->setText(" ");
        RestorePaletteButton(mw);
        mw.MyCanvas->show();
        if (mw.SaveCase) {
            mw.ResetSelected();
            mw.DestinationFolder = mw.SavedDestinationFolder;
            mw.ContactSizeChoice = mw.SavedContactSizeChoice;
            mw.SaveCase = false;
        }
        AddNewFiles();
    } catch (...) {
    }
    Finished();
}

void Traitement::Finished() {
    m_index = -1;
    m_result = output::SaveRowResult();
    // Work rendered ahead and never written is dropped, and the memory of the finished rows goes
    // back to the system instead of staying with the workers' allocator.
    m_ahead.clear();
    platform::ReleaseFreeMemory();
    m_running = false;
    m_succeeded = !m_failed;
    emit Ended();
}

void MW::TraiteLesImages() {
    EnregistreImages->RunToEnd();
}
