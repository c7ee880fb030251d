#pragma once
// Entities of every kind, built the way the editor builds them, with fixed
// GUIDs and picture bytes so that their files can serve as golden files.

#include "entities/entity.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace formwright::test {

struct Fixture {
    QString name; // file base name of the golden files
    Entity entity;
};

// Pictures live in `picture_folder` (written by make_fixtures).
std::vector<Fixture> make_fixtures(const QString& picture_folder);

// Fixed picture contents by file name.
const std::map<QString, QByteArray>& fixture_pictures();

QString golden_folder();
QByteArray read_file(const QString& path);
bool write_file(const QString& path, const QByteArray& bytes);
// True when the golden files are to be rewritten (TESSARY_UPDATE_GOLDEN=1).
bool updating_golden();

} // namespace formwright::test
