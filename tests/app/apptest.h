/*
 * Each test runs in its own temporary program folder with reset globals and the built-in texts
 * loaded. TearDown restores the previous folder, the clock and the language index.
 */
#pragma once
// A fresh program folder and fresh program-wide state for each test.
#include "app/globals.h"
#include "app/mdlLan.h"
#include "platform/clock.h"
#include "platform/programfolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = zx::folder::programFolder();
        // If the temporary folder is not valid, the assertion stops SetUp before anything is
        // changed.
        ASSERT_TRUE(m_dir.isValid());
        zx::folder::setProgramFolder(m_dir.path());
        zx::Settings = zx::LedSettings{};
        zx::LanIndex = 0;
        zx::ShowMsg = 0;
        zx::AutoMode = 0;
        zx::ModelTable.clear();
        zx::Gp2CardTypes.clear();
        zx::EnsureBuiltInTexts();
    }
    void TearDown() override
    {
        zx::folder::setProgramFolder(m_old);
        zx::clock::reset();
        zx::LanIndex = 0;
    }
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }

    QTemporaryDir m_dir;
    QString m_old;
};
