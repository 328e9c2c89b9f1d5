/*
 * Runs a small script through ExecuteFile to show that the parameter string is split into
 * arguments and handed over literally, and that a missing program yields an errno value.
 */
#include "kit/tvExecuteFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <cerrno>

class ExecuteFileTest : public TTempAreaTest {};

TEST_F(ExecuteFileTest, ProgramGetsItsArgumentsWithoutAShell)
{
    // A program that writes its working folder and each argument on a line.
    const QString Folder = Path("tools");
    QDir().mkpath(Folder);
    const QString Program = Folder + "/echo-args";
    WriteFileBytes(Program, "#!/bin/sh\npwd > \"$OUT\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$OUT\"; done\n");
    QFile::setPermissions(Program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString Out = Path("args.txt");
    qputenv("OUT", Out.toUtf8());

    // Blanks split and double quotes group, so $(touch pwned) arrives as two arguments, $(touch
    // and pwned).
    const QString Parameters = "plain \"two words\" ;touch $(touch pwned) `touch pwned2` >redirect";
    ASSERT_EQ(ExecuteFile(Program, Parameters, true, true), 0);
    qunsetenv("OUT");

    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(Out)),
              Folder + "\nplain\ntwo words\n;touch\n$(touch\npwned)\n`touch\npwned2`\n>redirect\n");
    // The script runs in its own folder, so a relative touch by a shell would land there; the
    // test's area is checked too.
    for (const char* Name : {"pwned", "pwned2", "redirect"}) {
        EXPECT_FALSE(QFile::exists(Path(Name))) << Name;
        EXPECT_FALSE(QFile::exists(Folder + "/" + Name)) << Name;
    }
}

TEST_F(ExecuteFileTest, MissingFileGivesTheSystemsError)
{
    EXPECT_EQ(ExecuteFile(Path("absent"), "", true, false), ENOENT);
}
