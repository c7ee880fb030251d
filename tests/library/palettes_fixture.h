#pragma once
// A data folder whose ActiveLibraries holds a copy of the two sample
// libraries (installed the way a first start does), and the built plug-ins.

#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "model/object_list.h"
#include "platform/notifier.h"
#include "prototype/prototype.h"
#include "sample_libraries.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::testing {

class PalettesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(install_sample_libraries(data()), (QStringList{"Ecology", "Physics"}));
    }

    static QString shipped() { return QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"); }
    static QString objects() { return QStringLiteral(TESSARY_PROGRAM_DIR "/objects"); }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    QString library(const QString& name) const { return data() + QStringLiteral("/ActiveLibraries/") + name; }

    static Prototype* named(const ObjectList* list, const QString& name)
    {
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            if (list->get(i)->get_name() == name)
                return list->get(i);
        }
        return nullptr;
    }

    QTemporaryDir dir;
    RecordingNotifier notifier;
};

} // namespace tessary::testing
