// How a spreadsheet-ready CSV file separates its fields and writes its decimals: commas and a
// decimal point, or, where the locale writes a decimal comma, semicolons and a decimal comma,
// which is what the spreadsheets set up for such a locale read as numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <QLocale>
#include <QString>
#include <QStringList>

class CsvStyle
{
public:
    enum class Kind : std::uint8_t
    {
        CommaPoint,     // 25.3,24.8
        SemicolonComma, // 25,3;24,8
    };

    constexpr CsvStyle() = default;
    constexpr explicit CsvStyle(Kind kind) : m_kind(kind) {}

    // Semicolons and a decimal comma where the locale's decimal mark is a comma.
    static CsvStyle forLocale(const QLocale &locale = QLocale());
    // "comma", "semicolon", or "auto" for the locale's; none for any other word.
    static std::optional<CsvStyle> fromWord(QStringView word, const QLocale &locale = QLocale());
    // The words fromWord takes, for help texts.
    static QStringList words();

    constexpr Kind kind() const { return m_kind; }
    // The other of the two.
    constexpr CsvStyle other() const
    {
        return CsvStyle(m_kind == Kind::CommaPoint ? Kind::SemicolonComma : Kind::CommaPoint);
    }
    constexpr char separator() const { return m_kind == Kind::CommaPoint ? ',' : ';'; }
    constexpr char decimalMark() const { return m_kind == Kind::CommaPoint ? '.' : ','; }
    // "comma" or "semicolon", as fromWord takes it back.
    QString word() const;
    // For a person: "commas and decimal points" or "semicolons and decimal commas".
    QString description() const;

    friend constexpr bool operator==(CsvStyle a, CsvStyle b) { return a.m_kind == b.m_kind; }

private:
    Kind m_kind = Kind::CommaPoint;
};
