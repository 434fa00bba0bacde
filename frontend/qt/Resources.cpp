/*
 * Locates the program's pictures and sounds under one Resources folder, which is computed once
 * from where the running program lies. Pictures are loaded once and cached by name. Sound paths
 * are checked against the disk on each call. Names containing '/' are refused in both cases.
 */
#include "frontend/qt/Resources.h"

#include "platform/Files.h"

#include <QFileInfo>

#include <map>

namespace frontend::desktop {

QString resourcesFolder() {
  // Example: /A/X.app/Contents/MacOS/prog has the parents MacOS and Contents, which gives
  // /A/X.app/Contents/Resources.
  static const QString folder = [] {
    const platform::FolderItem program = platform::runningProgram();
    const platform::FolderItem macOS = program.Parent();
    const platform::FolderItem contents = macOS.Parent();
    if (macOS.Name() == "MacOS" && contents.Name() == "Contents") {
      return QString::fromStdString(contents.Child("Resources").POSIXPath());
    }
    // Any other location uses the folder fixed at build time.
    return QStringLiteral(VARNOLT_FALLBACK_RESOURCES_DIR);
  }();
  return folder;
}

QImage picture(const std::string& name) {
  // Pictures are few and small; each is read once and kept.
  static std::map<std::string, QImage> cache;
  // An empty name returns a null image without touching the cache.
  if (name.empty()) return {};
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  QImage image;
  const QString path = resourcesFolder() + "/pictures/" + QString::fromStdString(name) + ".png";
  // A name from the model never leaves the pictures folder.
  if (name.find('/') == std::string::npos && QFileInfo::exists(path)) image.load(path);
  cache.emplace(name, image);
  return image;
}

QString soundFile(const std::string& name) {
  // Nothing is cached here, so a file added later is found.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const QString path = resourcesFolder() + "/sounds/" + QString::fromStdString(name) + ".wav";
  return QFileInfo::exists(path) ? path : QString();
}

}  // namespace frontend::desktop
