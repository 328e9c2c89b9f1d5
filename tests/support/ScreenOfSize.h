#pragma once
// The test program's offscreen screen is small (800x600). A test that needs the screen the
// program is used on runs again in a process of this program whose offscreen screen has that
// size, and checks there.

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline bool ScreenOfSizeInUse(QSize Size)
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr && Screen->geometry().size() == Size;
}

// Runs the one test named by Filter in a new process whose screen is Size; a failure there is
// one here, with the child's output.
inline void RunTestOnScreenOfSize(const QString& Filter, QSize Size)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Config = Folder.filePath(QStringLiteral("screen.json"));
    QFile File(Config);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "Fit", "x": 0, "y": 0, "width": %1,
                    "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(Size.width())
                   .arg(Size.height())
                   .toUtf8());
    File.close();
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + Config);
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    ASSERT_TRUE(Child.waitForFinished(240000));
    const QByteArray Output = Child.readAll();
    EXPECT_EQ(Child.exitCode(), 0) << Output.toStdString();
    EXPECT_TRUE(Output.contains("[  PASSED  ] 1 test")) << Output.toStdString();
}
