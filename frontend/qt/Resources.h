// The running program's pictures and sounds, as the desktop front end finds
// them. The model names a picture ("lockedunselected") or a sound ("168");
// the files are <Resources>/pictures/<name>.png and <Resources>/sounds/<name>.wav.
// <Resources> is the Resources folder of the bundle the program runs from
// (X.app/Contents/MacOS/program -> X.app/Contents/Resources); a program that
// lies outside a bundle (the test programs) uses the build tree's Resources
// folder instead.
#pragma once

#include <QImage>
#include <QString>

#include <string>

namespace frontend::desktop {

/// The Resources folder, without a trailing slash.
QString resourcesFolder();
/// The named picture, loaded once; a null image when there is no such file.
/// Images (not pixmaps) are kept, so the cache may outlive the application.
QImage picture(const std::string& name);
/// The path of the named sound; empty when there is no such file.
QString soundFile(const std::string& name);

}  // namespace frontend::desktop
