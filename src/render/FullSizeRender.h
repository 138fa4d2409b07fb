// The full-size render: a picture read again from its file at the size it is saved or printed at,
// with its pending transforms and without the screen's frames. Pure functions of a record's
// values, safe on any thread, so that a save can render a row away from the window.
#pragma once

#include "platform/FileOps.h"
#include "platform/PictureDamage.h"
#include "platform/UnreadKind.h"
#include "render/Transforms.h"

// Qt
#include <QImage>
#include <QSize>
#include <QString>

class Photographie;

namespace render {

// The saving size before any rotation: the longer side is the opened picture's longer side, or
// maxCanvasSize when that side is shorter; the other side follows ratio, a square counting as
// portrait. Never smaller than the opened picture when ratio is its own.
QSize FullSize(QSize opened, double ratio, int maxCanvasSize);

struct FullSizeRender {
    QImage opened; // the file as opened; null when it does not open
    QString error; // the system's reason when the file could not be read, else empty
    // Not None when the file's data ends early or is broken: no picture is made of it.
    platform::PictureDamage damage = platform::PictureDamage::None;
    platform::UnreadKind unread = platform::UnreadKind::None; // of a kind no decoder here reads
    bool sized = false;
    QSize size;     // once sized: the saving size, before any rotation
    QImage picture; // the result; null on any failure
};

// The first steps alone: the file opened and the record's part of it (its stored width and
// height) drawn at the saving size on white, before any transform; a damaged file opens as none.
// Given cancel, a render called off between the steps gives no picture. read, when given, tells how
// far the file's read has come (see OpenAsPictureScaled).
FullSizeRender OpenAtFullSize(const Photographie& rec, const QString& path, int maxCanvasSize,
                              const std::atomic<bool>* cancel = nullptr,
                              platform::ReadProgress* read = nullptr);

// The whole render, with rec's transforms as the default TransformOptions apply them; no
// exception leaves it. Called off through cancel between any two of its steps.
FullSizeRender RenderFullSize(const Photographie& rec, const QString& path, int maxCanvasSize,
                              const std::atomic<bool>* cancel = nullptr,
                              platform::ReadProgress* read = nullptr);

} // namespace render
