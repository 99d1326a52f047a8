// Base of the program-object tests: every test runs with its own program folder and
// per-user configuration folder, and the program's messages are not shown.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include "QNLProgObj.h"
#include "SprResGlobal.h"
#include "ZelBasic.h"

class TProgFoldersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProgDir.isValid());
        ASSERT_TRUE(UserDir.isValid());
        OldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", UserDir.path().toUtf8());
        SetProgramFolderOverride(ProgDir.path().toStdString());
        ProgObjMessageHandler = [](const std::string&, const std::string&, bool) {};
    }
    void TearDown() override
    {
        SetProgramFolderOverride("");
        qputenv("XDG_CONFIG_HOME", OldXdg);
        ProgObjMessageHandler = nullptr;
        LoadLanguageStrings(0);
    }

    QTemporaryDir ProgDir, UserDir;
    QByteArray OldXdg;
};
