// Real pictures of few colours or smooth content, whose files are small for their pixels: a
// poster, a palette PNG, a one-line fax page, a 16-bit gradient, a progressive JPEG of 64 scans,
// an arithmetic-coded JPEG of one colour and a line chart. Each is what it claims.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

namespace testsupport {

struct FlatPicture {
    QString name;
    QByteArray bytes;
    QSize size;
};

QList<FlatPicture> FlatPictures();

} // namespace testsupport
