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
#include "platform/Label.h"
#include "platform/Modal.h"
#include "render/Tools.h"

// Qt
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent>

// Standard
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

void NotSaved(int row, const QString& name) {
    platform::MsgBox(ZuvadResize::StrPictureNum + QString::number(row) + ", " + name +
                     ZuvadResize::StrNotSaved);
}

const Image& EntryAt(int index) {
    if (index < 0 || index >= Dizere::Pictures.size())
        throw std::out_of_range("no picture at this index");
    return Dizere::Pictures[index];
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
    connect(&m_render, &QFutureWatcher<QImage>::finished, this,
            [this] { Guarded([this] { Rendered(); }); });
    connect(&m_write, &QFutureWatcher<imaging::JpegWriteResult>::finished, this,
            [this] { Guarded([this] { Written(); }); });
}

bool Traitement::Run() {
    if (m_running) return false;
    m_running = true;
    m_failed = false;
    m_succeeded = false;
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
    m_ask = !mw.SaveCase;
    m_count = 0;
}

void Traitement::NextRow() {
    MW& mw = MW::instance();
    if (m_row > mw.NbrImages - 1) {
        EndSteps();
        return;
    }
    // The stop request is honoured only here, once per row: the picture in progress is finished.
    if (mw.ThreadInterrupted && !mw.SaveCase) {
        mw.ProgressBar1->hide();
        mw.MyCanvas->hide();
        m_failed = true;
        EndSteps();
        return;
    }
    m_index = mw.GetCellTag(m_row, 0);
    const Image& entry = EntryAt(m_index);
    if (!entry.ImageData.Selected) {
        Counters();
        ScheduleNextRow();
        return;
    }
    // Back into the source folder always at full size: a contact-size copy would replace the
    // original with a reduced one, whatever the size popup says meanwhile.
    output::SaveRowInput in;
    in.record = entry.ImageData;
    in.path = entry.SrcImageFolder;
    in.maxCanvasSize = mw.MaxCanvasSize;
    in.fullSize = mw.SaveCase || mw.ContactSizeChoice != 0;
    in.printSize = mw.EFMaxSize->Value;
    m_render.setFuture(QtConcurrent::run(output::RenderForSave, in));
}

void Traitement::Rendered() {
    MW& mw = MW::instance();
    m_picture = m_render.result();
    const Image& entry = EntryAt(m_index);
    m_name = output::SavedFileName(entry.ImageData.NewName, entry.ImageData.IfPictureChanged(),
                                   mw.SaveCase, ZuvadBasic::GetDateAndTime("short"));
    if (m_picture.isNull()) {
        // Skipped quietly into a target folder, where the report tells the count; a save of the
        // changes themselves says which picture kept them.
        if (mw.SaveCase) {
            m_failed = true;
            NotSaved(m_row, m_name);
        }
        Counters();
        ScheduleNextRow();
        return;
    }
    m_target =
        mw.DestinationFolder.isNull() ? platform::FolderItem() : mw.DestinationFolder.Child(m_name);
    // Back in the source folder only the picture's own file is replaced without a question:
    // Beach.png saved as Beach.jpg must not overwrite another picture already named so.
    const bool foreignFile = mw.SaveCase && m_target.Exists() &&
                             !output::SameFile(m_target.NativePath(), entry.SrcImageFolder);
    if (m_target.isNull() || foreignFile) {
        m_failed = true;
        NotSaved(m_row, m_name);
        Counters();
        ScheduleNextRow();
        return;
    }
    AskAndWrite();
}

void Traitement::AskAndWrite() {
    if (m_target.Exists() && m_ask) {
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
            if (!m_ask) {
                m_failed = true;
                EndSteps();
                return;
            }
            Counters();
            ScheduleNextRow();
            return;
        }
    }
    m_write.setFuture(QtConcurrent::run(imaging::WriteJpeg, m_picture, m_target.NativePath(), 100));
}

// The source's creation date is not copied: Linux cannot set a file's birth time.
void Traitement::Written() {
    MW& mw = MW::instance();
    const imaging::JpegWriteResult result = m_write.result();
    const QImage written = std::exchange(m_picture, QImage());
    if (!result) {
        // The record keeps its pending transforms: they are in no file yet. The next pictures
        // would most likely fail alike, so the run ends here with its report.
        m_failed = true;
        platform::MsgBox(ZuvadBasic::WriteFileError + ". (" + m_target.Name() + ")",
                         platform::MsgNote, QString());
        Counters();
        EndSteps();
        return;
    }
    if (mw.SaveCase) {
        // The record now describes the written picture, its transforms done.
        EntryAt(m_index);
        Photographie& rec = Dizere::Pictures[m_index].ImageData;
        rec.OriginalRwSh = double(written.width()) / double(written.height());
        rec.Width = written.width();
        rec.Height = written.height();
        mw.InitChanges(m_index);
        rec.Clipping = false;
        rec.ClipTop = 0;
        rec.ClipLeft = 0;
        rec.ClippingDefined = false;
    }
    ++m_count;
    Counters();
    ScheduleNextRow();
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

void Traitement::EndSteps() {
    MW& mw = MW::instance();
    mw.ProgressBar1->hide();
    if (mw.SaveCase) mw.ResetSelected();
    Tools::instance().FinishTraiteImage();
    Finished();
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
            mw.DestinationFolder = mw.SavedDestinationFolder;
            mw.ContactSizeChoice = mw.SavedContactSizeChoice;
            mw.SaveCase = false;
        }
    } catch (...) {
    }
    Finished();
}

void Traitement::Finished() {
    m_index = -1;
    m_picture = QImage();
    m_running = false;
    m_succeeded = !m_failed;
    emit Ended();
}

void MW::TraiteLesImages() {
    EnregistreImages->RunToEnd();
}
