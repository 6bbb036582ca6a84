#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The stand-in plug-in's own substance store: substances with their
// properties, and the parent-metabolite links per compartment, kept in a JSON
// file. Every failing operation answers false and leaves a message in Error().
struct TKoraSubstance {
    QString GUID;
    QString Code;
    bool Locked = false;
    QMap<QString, QString> Properties;
};

struct TKoraLink {
    QString ParentGUID;
    QString MetaboliteGUID;
    int Compartment = 0;
    QString FraPrtDau;
};

class TKoraStore {
public:
    static const QStringList& RequiredAttributes();
    static const QStringList& OptionalAttributes();
    static inline const QString IncompleteName = QStringLiteral("Incomplete");
    static inline const QString IncompleteMetabsName = QStringLiteral("IncompleteMetabs");
    static inline const QString ChecksumName = QStringLiteral("Checksum");
    static inline const QString TrueWord = QStringLiteral("True");
    static inline const QString FalseWord = QStringLiteral("False");

    const QString& Error() const { return FError; }
    const QString& FileName() const { return FFileName; }

    // A missing file gives an empty store that is written on the first change.
    bool Load(const QString& aFileName);
    bool Save();

    const QList<TKoraSubstance>& Substances() const { return FSubstances; }
    const QList<TKoraLink>& Links() const { return FLinks; }
    const TKoraSubstance* Find(const QString& aGUID) const;
    const TKoraSubstance* FindByCode(const QString& aCode) const;

    QStringList InfoList(const QString& aGUID, bool aOnlyRequired) const;
    QStringList MetaboliteGUIDs(const QString& aParentGUID, int aCompartment) const;
    QStringList MetaboliteInfoList(const QString& aParentGUID, const QString& aMetaboliteGUID, int aCompartment,
                                   bool aOnlyRequired) const;
    QString Checksum(const QString& aGUID) const;
    // Required attributes that are missing or not a number.
    QStringList MissingAttributes(const QString& aGUID) const;
    bool MetabolitesIncomplete(const QString& aGUID) const;
    QString UniqueCode(const QString& aCode) const;

    // Replaces the store's content after checking it; false (and unchanged) when invalid.
    bool Replace(const QList<TKoraSubstance>& aSubstances, const QList<TKoraLink>& aLinks);

    bool ImportSubstances(const QString& aFileName, QChar aFieldSeparator, QChar aDecimalSeparator, QChar aTextQualifier,
                          bool aLock, bool aEnsureUnique);
    bool ImportMetabolites(const QString& aFileName, QChar aFieldSeparator, QChar aDecimalSeparator, QChar aTextQualifier,
                           bool aEnsureUnique);

private:
    bool Fail(const QString& aMessage);
    bool Check(const QList<TKoraSubstance>& aSubstances, const QList<TKoraLink>& aLinks);
    void ChecksumText(const QString& aGUID, QStringList& aVisited, QByteArray& aText) const;
    bool MetabolitesIncomplete(const QString& aGUID, QStringList& aVisited) const;
    bool ReadTable(const QString& aFileName, QChar aFieldSeparator, QChar aTextQualifier, QStringList& aHeader,
                   QList<QStringList>& aRows);
    // Applies one row's code and properties to aSubstances; answers the substance's index.
    int ApplyRow(QList<TKoraSubstance>& aSubstances, const QStringList& aHeader, const QStringList& aRow, int aLineNo,
                 QChar aDecimalSeparator, bool aLock, bool aEnsureUnique, const QStringList& aSkipColumns);

    QString FFileName;
    QString FError;
    QList<TKoraSubstance> FSubstances;
    QList<TKoraLink> FLinks;
};
