#include "platform/Format.h"

#include <QList>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

enum class Tok { Zero, Hash, Point, Comma, Minus, Plus, Exp, Literal };

struct Token {
    Tok kind;
    QChar ch;
};

QList<Token> tokenize(const QString& pattern) {
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == '\\' && i + 1 < pattern.size()) {
            tokens.append({Tok::Literal, pattern.at(++i)});
            continue;
        }
        Tok kind = Tok::Literal;
        switch (c.unicode()) {
        case '0':
            kind = Tok::Zero;
            break;
        case '#':
            kind = Tok::Hash;
            break;
        case '.':
            kind = Tok::Point;
            break;
        case ',':
            kind = Tok::Comma;
            break;
        case '-':
            kind = Tok::Minus;
            break;
        case '+':
            kind = Tok::Plus;
            break;
        case 'e':
        case 'E':
            kind = Tok::Exp;
            break;
        default:
            break;
        }
        tokens.append({kind, c});
    }
    return tokens;
}

bool isNumberPart(Tok k) {
    return k == Tok::Zero || k == Tok::Hash || k == Tok::Point || k == Tok::Comma || k == Tok::Exp;
}

// What the pattern asks of the number itself.
struct Layout {
    int minInt = 0;    // "0" places before the point
    int intPlaces = 0; // all digit places before the point
    int minFrac = 0;   // up to the last "0" after the point
    int maxFrac = 0;   // all digit places after the point
    bool grouping = false;
    bool exponent = false;
    QChar expChar = 'e';
};

Layout readLayout(const QList<Token>& body) {
    Layout l;
    bool afterPoint = false;
    for (const Token& t : body) {
        if (t.kind == Tok::Exp) {
            l.exponent = true;
            l.expChar = t.ch;
            break;
        }
        if (t.kind == Tok::Point) {
            afterPoint = true;
        } else if (t.kind == Tok::Comma) {
            if (!afterPoint) l.grouping = true;
        } else if (afterPoint) {
            ++l.maxFrac;
            if (t.kind == Tok::Zero) l.minFrac = l.maxFrac;
        } else {
            ++l.intPlaces;
            if (t.kind == Tok::Zero) ++l.minInt;
        }
    }
    return l;
}

// The decimal digits of magnitude rounded half away from zero to `places` decimals, as one run of
// digits whose last `places` digits are the fraction.
QString roundedDigits(double magnitude, int places) {
    // Past 2^53 a double holds no fraction at that scale to round, and scaling would only add
    // digits that the value does not have.
    const double scaled = magnitude * std::pow(10.0, places);
    QString digits = scaled < 9007199254740992.0
                         ? QString::number(std::round(scaled), 'f', 0)
                         : QString::number(magnitude, 'f', places).remove('.');
    if (digits.size() <= places) digits = QString(places + 1 - digits.size(), '0') + digits;
    return digits;
}

QString groupThousands(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits.at(i);
    }
    return out;
}

// The unsigned number as the layout writes it; zero tells whether every written digit is 0.
QString writeMagnitude(double magnitude, const Layout& l, bool& zero) {
    int exponent = 0;
    if (l.exponent && magnitude > 0.0) {
        const int intDigits = std::max(1, l.intPlaces);
        exponent = int(std::floor(std::log10(magnitude))) - (intDigits - 1);
        magnitude /= std::pow(10.0, exponent);
        // Rounding may carry into one more integer digit: 9.999 with "#.##e".
        if (roundedDigits(magnitude, l.maxFrac).size() - l.maxFrac > intDigits) {
            magnitude /= 10.0;
            ++exponent;
        }
    }
    const QString digits = roundedDigits(magnitude, l.maxFrac);
    QString intPart = digits.left(digits.size() - l.maxFrac);
    QString fracPart = digits.right(l.maxFrac);
    zero = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == '0'; });

    while (intPart.startsWith('0'))
        intPart.remove(0, 1);
    if (intPart.size() < l.minInt) intPart = QString(l.minInt - intPart.size(), '0') + intPart;
    if (l.grouping) intPart = groupThousands(intPart);
    while (fracPart.size() > l.minFrac && fracPart.endsWith('0'))
        fracPart.chop(1);

    QString out = intPart;
    if (!fracPart.isEmpty()) out += '.' + fracPart;
    if (l.exponent)
        out += l.expChar + QString(exponent < 0 ? "-" : "+") + QString::number(std::abs(exponent));
    return out;
}

// Both the test and the conversion read through here, so they never disagree.
bool readNumber(const QString& text, double& value) {
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    value = c.toDouble(text, &ok);
    return ok && std::isfinite(value);
}

} // namespace

bool IsNumeric(const QString& text) {
    double value = 0.0;
    return readNumber(text, value);
}

double CDbl(const QString& text) {
    double value = 0.0;
    return readNumber(text, value) ? value : 0.0;
}

QString Format(double value, const QString& pattern) {
    if (!std::isfinite(value)) return QString::number(value);
    if (pattern.isEmpty()) return QString::number(value, 'g', 15);

    const QList<Token> tokens = tokenize(pattern);
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (isNumberPart(tokens[i].kind)) {
            if (first < 0) first = i;
            last = i;
        }
    }

    QList<Token> body;
    if (first >= 0)
        for (qsizetype i = first; i <= last; ++i)
            if (isNumberPart(tokens[i].kind)) body.append(tokens[i]);

    bool zero = true;
    const QString number =
        first >= 0 ? writeMagnitude(std::fabs(value), readLayout(body), zero) : QString();
    const bool negative = value < 0.0 && !zero;

    // Signs and literals keep their side of the number; literals inside it follow it.
    QString prefix, suffix;
    bool signWritten = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (i >= first && i <= last && isNumberPart(t.kind)) continue;
        QString piece;
        if (t.kind == Tok::Minus) {
            piece = negative ? "-" : "";
            signWritten = true;
        } else if (t.kind == Tok::Plus) {
            piece = negative ? "-" : "+";
            signWritten = true;
        } else {
            piece = t.ch;
        }
        (first < 0 || i < first ? prefix : suffix) += piece;
    }
    if (negative && !signWritten) prefix += '-';
    return prefix + number + suffix;
}

} // namespace platform
