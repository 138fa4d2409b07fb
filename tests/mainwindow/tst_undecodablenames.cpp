// A picture file whose name is not valid UTF-8 cannot be listed or opened: the folder read says
// how many there are instead of leaving them out without a word.
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/FileOps.h"
#include "platform/FolderNames.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <dirent.h>
#include <unistd.h>

using namespace platform;

namespace {

// Writes a picture under a name given as raw bytes, which Qt's own paths cannot express.
bool WriteUnderRawName(const QString& folder, const QByteArray& rawName) {
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString staging = QDir(folder).filePath("staging.png");
    if (!picture.save(staging)) return false;
    const QByteArray target = QFile::encodeName(folder) + '/' + rawName;
    return std::rename(QFile::encodeName(staging).constData(), target.constData()) == 0;
}

// Removes the files of folder by their bytes: Qt's own removal cannot name what is not UTF-8,
// and would leave the folder behind.
void RemoveFilesByRawName(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    std::vector<QByteArray> names;
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    for (const QByteArray& name : names)
        if (name != "." && name != "..") ::unlink((path + '/' + name).constData());
}

} // namespace

class TestUndecodableNames : public QObject {
    Q_OBJECT

    // The test's own folder, which must be gone once the test is over.
    QString m_folder;

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        QVERIFY(testsupport::StartProgram());
    }

    void cleanup() {
        QVERIFY2(m_folder.isEmpty() || !QFileInfo::exists(m_folder),
                 qPrintable(m_folder + " is left in the temporary folder"));
        m_folder.clear();
    }

    void namesThatAreNotUtf8() {
        QTemporaryDir folder;
        m_folder = folder.path();
        const auto removeRawNames = qScopeGuard([&folder] { RemoveFilesByRawName(folder.path()); });
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(folder.filePath("plain.png")));
        QVERIFY(WriteUnderRawName(folder.path(), "caf\xe9.png"));
        QVERIFY(WriteUnderRawName(folder.path(), "na\xefve\xff.JPG"));
        QVERIFY(WriteUnderRawName(folder.path(), "notes\xe9.txt"));

        const QStringList odd = UndecodableNames(FolderItem(folder.path()));
        QCOMPARE(odd.size(), 3);
        QVERIFY(odd.contains(QString::fromUtf8("caf\xef\xbf\xbd.png")));

        for (int language : {0, 1}) {
            ZuvadBasic::Langage = language;
            ZuvadBasic::SetLangage();
            ModalScript script;
            script.expectFolder(folder.path()).expectMessage(AnswerOk);
            MW::instance().DoSelectSourceFolder();
            QVERIFY(script.done());
            // The text file is no picture and is not counted.
            QCOMPARE(script.requests().last().text,
                     QString(
                         language == 0
                             ? QString::fromUtf8("2 picture file(s) not read:\ncaf\uFFFD.png: its name "
                                                 "is not valid UTF-8\nna\uFFFDve\uFFFD.JPG: its "
                                                 "name is not valid UTF-8")
                             : QString::fromUtf8("2 fichier(s) image non lu(s) :\ncaf\uFFFD.png : son "
                                                 "nom n'est pas en UTF-8 valide\nna\uFFFDve\uFFFD.JPG : "
                                                 "son nom n'est pas en UTF-8 valide")));
            QCOMPARE(testsupport::RowNames(), QStringList{"plain.png"});
        }
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }

    // A read lists its folder once: the pictures, the names that are not UTF-8 and the files an
    // earlier end of the program left in it all come from that one listing. On a share that
    // answers one request at a time, any other would wait behind every read.
    void theFolderIsListedOnce() {
        QTemporaryDir folder;
        m_folder = folder.path();
        const auto removeRawNames = qScopeGuard([&folder] { RemoveFilesByRawName(folder.path()); });
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(folder.filePath("plain.png")));
        QVERIFY(WriteUnderRawName(folder.path(), "caf\xe9.png"));
        const QString leftover = folder.filePath(".lumivane-tmp-0123abcd");
        QFile left(leftover);
        QVERIFY(left.open(QIODevice::WriteOnly) && left.write("half") == 4);
        left.close();
        const QString listed = QFileInfo(folder.path()).absoluteFilePath();
        const auto listings = std::make_shared<std::atomic<int>>(0);
        setListingHook([listed, listings](const QString& folderListed) {
            if (folderListed == listed) ++*listings;
        });
        const auto restore = qScopeGuard([] { setListingHook(nullptr); });
        const int swept = MW::FolderSweeps();
        ModalScript script;
        script.expectFolder(folder.path()).expectMessage(AnswerOk);
        MW::instance().DoSelectSourceFolder();
        QVERIFY(script.done());
        QVERIFY(script.requests().last().text.contains(QString::fromUtf8("caf\uFFFD.png")));
        QCOMPARE(testsupport::RowNames(), QStringList{"plain.png"});
        QTRY_COMPARE(MW::FolderSweeps(), swept + 1);
        QVERIFY(!QFile::exists(leftover));
        QCOMPARE(listings->load(), 1);
    }

    void aFolderWithReadableNamesSaysNothing() {
        QTemporaryDir folder;
        m_folder = folder.path();
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(folder.filePath(QString::fromUtf8("caf\xc3\xa9.png"))));
        ModalScript script;
        script.expectFolder(folder.path());
        MW::instance().DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(testsupport::RowNames(), QStringList{QString::fromUtf8("caf\xc3\xa9.png")});
    }
};

LUMIVANE_TEST_MAIN(TestUndecodableNames)
#include "tst_undecodablenames.moc"
