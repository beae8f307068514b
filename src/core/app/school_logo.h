#pragma once

#include <QImage>
#include <QString>

namespace db {
class Session;
}

namespace app {

// The school's logo, printed on letters and reports and shown on the main
// window: data_folder/shear.gif under the program folder. It keeps the bytes
// of the picture it was copied from, whatever that picture's format.
QString logoPath(const db::Session& session);
// The ready-made logo delivered with the program.
QString readyMadeLogoPath(const db::Session& session);

// The picture in `path`, recognised by its content rather than its name; a
// null image when the file cannot be read as a picture, or when the picture
// is not whole (a file cut short decodes in part, the rest drawn black).
QImage readPicture(const QString& path);
// The same for a picture's bytes.
QImage decodePicture(const QByteArray& bytes);

// Replaces the logo at `logo` by a copy of the picture file `picture`. The
// picture must be readable and whole; the copy is written beside the logo under a
// temporary name and renamed over it only when complete, so a failure at any
// point leaves the old logo as it was. Throws common::Error with the user's
// message.
void replaceLogo(const QString& picture, const QString& logo);

} // namespace app
