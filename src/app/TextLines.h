// Line streams of the preferences file: the reader hands out lines by position (a missing line
// reads as an empty one), the writer collects whole lines.
#pragma once

#include <QStringList>

struct TextInputLines {
    QStringList lines;
    int position = 0;
    QString ReadLine() { return position < lines.size() ? lines.at(position++) : QString(); }
};

struct TextOutputLines {
    QStringList lines;
    void WriteLine(const QString& line) { lines.append(line); }
};
