#pragma once

// Opens the rows a model input file is made of: each function opens one
// table filtered on one key and hands the open collection to the caller.
#include "DateTimeUtils.h"
#include "KaveloTables.gen.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace TCollectionGenerator {

// The run; with aWithChildren its initial contents of sediment (by depth) and water are opened too.
std::unique_ptr<TdcRUNS> GenRun(int aRunID, bool aWithChildren);
std::unique_ptr<TdcPROJECTS> GenProject(int aProjectID);
std::unique_ptr<TdcLOCATIONS> GenLocation(int aLocationID);
std::unique_ptr<TdcSEDIMENT> GenSediment(int aSedimentID);
// The horizons of a sediment, ordered by LAYERID.
std::unique_ptr<TdcSEDIMENTXBUILDINGBLOCK> GenSedimentBuildingBlocks(int aSedimentID);
std::unique_ptr<TdcBUILDINGBLOCKS> GenBuildingBlock(int aBuildingBlockID);
std::unique_ptr<TdcWATERLAYER> GenWaterLayer(int aWaterLayerID);
std::unique_ptr<TdcHYDROLOGYTYPE> GenHydrologyType(int aHydrologyTypeID);
std::unique_ptr<TdcLOADINGHOURDAY> GenLoadingHourDay(int aOption);
std::unique_ptr<TdcDELTIMPRN> GenDelTimPrn(int aOption);
std::unique_ptr<TdcTARGETLAYER> GenTargetLayer(int aOption);
std::unique_ptr<TdcHYDROLOGYOPTIONS> GenHydrologyOptions(int aOption);
std::unique_ptr<TdcTIMSTP> GenTimStp(int aOption);
std::unique_ptr<TdcSEDPROPERTIES> GenSedProperties(int aOption);
std::unique_ptr<TdcLATERALENTRYMODEL> GenLateralEntryModel(int aOption);
std::unique_ptr<TdcFOCUSCROPS> GenCrop(int aCropID);
std::unique_ptr<TdcAPPLICATIONSCHEMES> GenApplicationScheme(int aSchemeID);
// May be empty: a scheme without applications.
std::unique_ptr<TdcABSOLUTEAPPLICATIONS> GenAbsoluteApplications(int aSchemeID);
std::unique_ptr<TdcLATERALENTRYTYPE> GenLateralEntryType(int aTypeID);
std::unique_ptr<TdcDISPERSION> GenDispersion(int aOption);

// METHOD of the application method with every space replaced by "_".
QString ApplicationMethodName(int aApplicationMethodID);
// "05-Mar-1985".
QString FormatDateDMY(TDateTime aDate);
// One "ABSOLUTEAPPLICATIONID=dd-mm-yyyy" per application date that the
// application timer stored for the scheme, by date.
QStringList GetPATDateList(int aSchemeID);
// Reads a "dd-mm-yyyy" date of GetPATDateList; raises on anything else.
TDateTime PATDateToDateTime(const QString& aText);

}  // namespace TCollectionGenerator
