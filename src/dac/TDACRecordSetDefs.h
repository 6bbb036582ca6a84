#pragma once

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TDACServerFormats.h"
#include "TDACTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The field definitions of one table: names, SQL expressions, types and origins
// in column order. Each table has one subclass (Trsd + table name), a
// singleton per process (TDACRecordSetDefsOf below).
class TDACRecordSetDefs {
public:
    virtual ~TDACRecordSetDefs() = default;
    TDACRecordSetDefs(const TDACRecordSetDefs&) = delete;
    TDACRecordSetDefs& operator=(const TDACRecordSetDefs&) = delete;

    virtual void AddNormalField(const QString& aName, TFieldType aFieldType, TDACFieldOrigin aOrigin = foPersistent);
    virtual void AddExpressionField(const QString& aName, TFieldType aFieldType, const QString& aExpression);

    int Count() const { return static_cast<int>(FFieldNames.size()); }
    // Every field in column order, as named and as written in a select list
    // ("expression AS name"), and the column of each name: record sets of
    // all fields share them instead of making them on every open.
    const QStringList& FieldNames() const { return FFieldNames; }
    const QStringList& SelectList() const { return FSelectList; }
    const QHash<QString, int>& FieldIndex() const { return FFieldIndex; }
    // A name (any case) or a position.
    int IndexOf(const QString& aField) const;
    int IndexOf(int aField) const;
    QString GetFieldName(int aField) const { return FFieldNames[IndexOf(aField)]; }
    QString GetFieldName(const QString& aField) const { return FFieldNames[IndexOf(aField)]; }
    QString GetFieldExpression(int aField) const { return FFieldExpression[IndexOf(aField)]; }
    QString GetFieldExpression(const QString& aField) const { return FFieldExpression[IndexOf(aField)]; }
    bool GetFieldIsExpression(int aField) const { return FFieldIsExpression[static_cast<size_t>(IndexOf(aField))]; }
    bool GetFieldIsExpression(const QString& aField) const { return FFieldIsExpression[static_cast<size_t>(IndexOf(aField))]; }
    TFieldType GetFieldType(int aField) const { return FFieldTypes[static_cast<size_t>(IndexOf(aField))]; }
    TFieldType GetFieldType(const QString& aField) const { return FFieldTypes[static_cast<size_t>(IndexOf(aField))]; }
    TDACFieldOrigin GetFieldOrigin(int aField) const { return FFieldOrigins[static_cast<size_t>(IndexOf(aField))]; }
    TDACFieldOrigin GetFieldOrigin(const QString& aField) const { return FFieldOrigins[static_cast<size_t>(IndexOf(aField))]; }

    virtual QString AllFields() const { return QStringLiteral("*"); }
    virtual QString BrowseFrom() const = 0;
    virtual QString SaveFrom() const = 0;
    virtual QString Where() const = 0;
    virtual QString GroupBy() const = 0;
    virtual QString NameID() const = 0;
    virtual QString ClassName() const = 0;

    TDACServerDBType DBType() const { return FDBType; }

protected:
    explicit TDACRecordSetDefs(TDACServerDBType aDBType) : FDBType(aDBType) {}

private:
    void CheckFieldNameUniqueness(const QString& aName) const;
    TDACServerDBType FDBType;
    void Append(const QString& aName, const QString& aExpression, TFieldType aFieldType, TDACFieldOrigin aOrigin);
    QStringList FFieldNames;
    QStringList FSelectList;
    QHash<QString, int> FFieldIndex;
    QStringList FFieldExpression;
    std::vector<bool> FFieldIsExpression;
    std::vector<TFieldType> FFieldTypes;
    std::vector<TDACFieldOrigin> FFieldOrigins;
};

// The per-table singleton: created on first use with the server kind, the
// same instance on every later CreateSingleton, freed at program end.
// T declares `static constexpr const char* SingletonClassName`, a private
// constructor taking the kind, and befriends TDACRecordSetDefsOf<T>.
template <class T>
class TDACRecordSetDefsOf : public TDACRecordSetDefs {
public:
    static T& CreateSingleton(TDACServerDBType aDBType)
    {
        if (!Instance()) {
            Creating() = true;
            try {
                Instance().reset(new T(aDBType));
            } catch (...) {
                Creating() = false;
                throw;
            }
            Creating() = false;
        }
        return *Instance();
    }
    static bool Created() { return Instance() != nullptr; }
    static void DestroySingleton() { Instance().reset(); }
    QString ClassName() const override { return QString::fromLatin1(T::SingletonClassName); }

protected:
    explicit TDACRecordSetDefsOf(TDACServerDBType aDBType) : TDACRecordSetDefs(aDBType)
    {
        if (!Creating()) {
            const QString name = QString::fromLatin1(T::SingletonClassName);
            throw Exception(Format("Error: Do not use %s.Create, use %s.CreateSingleton.", {name, name}));
        }
    }

private:
    static std::unique_ptr<T>& Instance()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
    static bool& Creating()
    {
        static bool creating = false;
        return creating;
    }
};
