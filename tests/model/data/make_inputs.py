#!/usr/bin/env python3
# Writes the hand-made model input files of the tests in the layout of the shell's input-file
# writer (value left-justified in 12 characters, then the keyword; CR LF; Windows-1252).
dash = "*" + "-" * 95


def v(val, comment, w=12):
    return str(val).ljust(w) + comment


def banner(n, title):
    return [dash, "", f"* Section {n}: {title}", "*", dash]


def write(name, flow_lines, water_row, compounds=("PAR", "MET1", "MET2"), out_step="Day", sed=None, loads=None):
    L = [dash, "* Input file for KAVELO", "*", "* This file is intended to be used by expert users.", "*",
         "* E-mail: kavelo@example.org", dash, "* (c) Velderwerk", "*", ""]
    L += ["* Section 0: Run identification", "* Section 1: Control", "* Section 2: Waterbody",
          "* Section 3: Hydrology", "* Section 4: Sediment", "* Section 5: Weather", "* Section 6: Temperature",
          "* Section 7: Substance", "* Section 8: Loadings",
          "* Section 9: Initial and boundary conditions for mass balance equations", "* Section 10: Output control",
          "", dash]
    L += banner("0", "Run identification") + [""]
    L += [v("D1_Ditch".ljust(26), "Location          ! Name of the location [1|25 characters]"),
          v("D1 ditch".ljust(26), "WaterbodyID       ! ID of the water body [1|25 characters]"),
          v("winter_cereals".ljust(26), "CropName          ! Name of the crop [1|25 characters]"),
          v("FOCUS sediment".ljust(26), "SedimentTypeID    ! Name of sediment type [1|25 characters]"),
          v(compounds[0].ljust(26), "SubstanceName     ! Name of parent substance [1|25 characters]"),
          "FOCUS_EXAMPLE             ApplicationScheme ! Name of the application scheme [1|25 characters]", "", "",
          dash]
    L += banner("1", "Control") + [""]
    L += [v("FOCUS", "CallingProgram        ! Release type of scenario [FOCUS]"),
          v("6.6.4", "CallingProgramVersion ! Version numbers for model, interface and database,"),
          v("", "                      ! respectively"), "",
          "   * If CallingProgram is 'FOCUS',then specify path and file name for intermediate data files",
          "   " + "/data/kavelo".ljust(30) + "DirData ! Path and directory for data files",
          "   " + "D1_Ditch_winter_cereals".ljust(33) + "HydFile ! Name of .hyd file with hydrology of waterbody",
          "   " + "D1_met".ljust(33) + "TemFile ! Name of .tem file with temperature of waterbody", "",
          v("01-Jan-1980", "TimStart   ! Start date of simulation [01-Jan-1900 \u2013 31-Dec-9999]"),
          v("31-Dec-1982", "TimEnd     ! End date of simulation [01-Jan-1900 \u2013 31-Dec-9999]"), "",
          v("Hourly", "OptInp     ! Option for hourly or daily input data of lateral entries [Hourly, Daily]"), "",
          "* OptHyd: options for hydrology simulation", "* Only      Simulate only hydrology",
          v("OnLine", "OptHyd     ! Option selected for hydrology simulation"),
          "                       ! [Only, OnLine, OffLine, Automatic]", "",
          v("600.", "TimStpHyd (s)    ! Calculation time step for hydrology [0.001|3600]"), "",
          v("Automatic", "OptTem    ! Option selected for temperature simulation"),
          "                       ! [Only, OnLine, OffLine, Automatic, ExtModel]", "",
          v("Calc", "OptTimStp                ! Time step substance simulation options (Input, Calc)"),
          v("Yes", "OptCalcStabilityWater    ! Option for check of stability of the numerical solution for"),
          "                                     ! the water layer",
          v("Yes", "OptCalcStabilitySediment ! Option for check of stability of the numerical solution for"),
          "                                     ! the sediment [Yes, No]", "",
          "    * If OptTimStp is 'Calc' then specify",
          "    " + v("600.", "MaxTimStpWat (s) ! Maximum calculation time step in water layer [0.001|3600]"),
          "    " + v("600.", "MaxTimStpSed (s) ! Maximum calculation time step in sediment [0.001|3600]"), "",
          dash]
    L += banner("2", "Waterbody") + ["", "* WaterBody table: description of waterbody", "table WaterBody",
                                     "Len".ljust(10) + "NumSeg".ljust(10) + "WidWatSys".ljust(10) +
                                     "SloSidWatSys".ljust(13) + "DepWatDefPer".ljust(13),
                                     "(m)".ljust(10) + "(-)".ljust(10) + "(m)".ljust(10) + "(-)".ljust(13) +
                                     "(m)".ljust(13),
                                     water_row, "end_table", "",
                                     v("15.", "ConSus (g.m-3)       ! Concentration of suspended solids [0|100000]"),
                                     v("0.09", "CntOmSusSol (g.g-1)  ! Mass ratio of organic matter in suspended solids [0|1]"),
                                     v("0.", "AmaMphWatLay (g.m-2) ! Dry mass of macrophyte biomass per m2 bottom [0|1000]"),
                                     "", dash]
    L += [dash, "", "* Section  3: Hydrology: general", "*   Section 3a: General", dash, ""] + flow_lines + ["", dash]
    L += banner("4", "Sediment") + ["", "table SedimentProfile", "ThiHor".ljust(10) + "NumSeg".ljust(10),
                                    "(m)".ljust(10)]
    sed = sed or [("0.01", 2), ("0.02", 2), ("0.07", 3)]
    for t, nseg in sed:
        L.append(t.ljust(10) + str(nseg).ljust(10))
    L += ["end_table", "",
          v("Input", "OptSedProperties   ! Sediment properties for ThetaSat and CofDifRel [Input, Calc]"), "",
          "table  horizon SedimentProperties",
          "".join(x.ljust(10) for x in ["Nr", "Rho", "CntOm", "ThetaSat", "CofDifRel"]),
          " " * 10 + "".join(x.ljust(10) for x in ["(kg.m-3)", "(kg.kg-1)", "(m3.m-3)", "(-)"])]
    for i in range(len(sed)):
        L.append("".join(x.ljust(10) for x in [str(i + 1), "800.", "0.09", "0.6", "0.6"]))
    L += ["end_table", "",
          v("0.", "FlwWatSpg (m3.m-2.d-1) ! Percolation rate through the sediment [-0.01|0.01]"), "", "", dash]
    L += banner("5", "Weather section") + ["", "D1_met.met".ljust(32) +
                                           " MeteoStation ! Name of file with meteo data (*.met)", "",
                                           "DailyAir            OptMetInp ! Input data [MonthlyAir, DailyAir]", "",
                                           dash]
    L += banner("6", "Temperature") + ["", dash]
    L += [dash, "", "* Section  7: Substance", "*   Section 7a: general", dash, "",
          "* Compounds table: first entry is parent, next entries are metabolites [1|15 characters]",
          "table compounds                      ! List of substances "]
    for c in compounds:
        L.append(c.ljust(12))
    L += ["end_table", "", "table FraPrtDauWat (mol.mol-1)"]
    if len(compounds) > 1:
        L.append(v("%-4s %s -> %s" % ("0.5", compounds[0], compounds[1]), ""))
    if len(compounds) > 2:
        L.append(v("%-4s %s -> %s" % ("0.3", compounds[1], compounds[2]), ""))
    L += ["end_table", "", "table FraPrtDauSed (mol.mol-1)"]
    if len(compounds) > 1:
        L.append(v("%-4s %s -> %s" % ("0.4", compounds[0], compounds[1]), ""))
    L += ["end_table", ""]
    props = dict(MolMas=("300.", " (g.mol-1)         ! Molar mass of parent substance [10.0 - 10000]"),
                 PreVapRef=("1E-4", " (Pa)           ! Saturated vapour pressure of substance [0|2e5]"),
                 TemRefVap=("20.", " (C)            ! Reference temperature for saturated vapour pressure"),
                 MolEntVap=("95.", " (kJ.mol-1)     ! Molar enthalpy of vaporization [-200|200]"),
                 SlbWatRef=("100.", " (mg.L-1)       ! Water solubility of substance [0.001|1e6]"),
                 TemRefSlb=("20.", " (C)            ! Reference temperature for water solubility [0|40]"),
                 MolEntSlb=("27.", " (kJ.mol-1)     ! Molar enthalpy of dissolution  [-200|200] "),
                 CofDifWatRef=("4.3E-5", " (m2.d-1)    ! Reference diffusion coefficient in water [0|2E-3]"),
                 KomSed=("100.", " (L.kg-1)          ! Freundlich coefficient of  equilibrium sorption for"),
                 ConLiqRefSed=("1.", " (mg.L-1)    ! Reference concentration in liquid phase for"),
                 ExpFreSed=("0.9", " (-)            ! Freundlich exponent  in sediment [0.1|1.5]"),
                 KomSusSol=("100.", " (L.kg-1)       ! Freundlich coefficient of  equilibrium sorption "),
                 ConLiqRefSusSol=("1.", " (mg.L-1) ! Reference concentration in liquid phase "),
                 ExpFreSusSol=("0.9", " (-)         ! Freundlich exponent suspended solids [0.1|1.5]"),
                 CofSorMph=("0.", " (L.kg-1)       ! Coefficient for linear sorption on "),
                 DT50WatRef=("10.", " (d)           ! Half-life transformation in water at reference"),
                 TemRefTraWat=("20.", " (C)         ! Reference temperature for half-life measured in"),
                 MolEntTraWat=("65.4", " (kJ.mol-1)  ! Molar activation enthalpy of transformation in"),
                 DT50SedRef=("30.", " (d)           ! Half-life transformation in sediment at reference"),
                 TemRefTraSed=("20.", " (C)         ! Reference temperature for half-life in sediment"),
                 MolEntTraSed=("65.4", " (kJ.mol-1)  ! Molar activation enthalpy of transformation in "))
    for i, c in enumerate(compounds):
        L += [dash, ("* Section 7b: Substance properties for parent %s" % c) if i == 0 else
              "* Section 7%s: Substance properties for metabolite %s" % (chr(ord('b') + i), c), dash, ""]
        for k, (val, com) in props.items():
            if i > 0 and k == "MolMas":
                val = "200." if i == 1 else "150."
            L.append(val.ljust(12) + k + "_" + c + com)
        L.append("")
        if i == 0:
            L += ["* If CallingProgram is 'FOCUS' and substance is parent, then specify",
                  v("9999", "DT50SoilRef_" + c + " (d)           ! Half-life transformation in sediment at reference"),
                  "                                                 ! temperature [0.1|1e5]",
                  v("20.0", "TemRefTraSoil_" + c + " (C)         ! Reference temperature for half-life in soil [5|30]")]
    for c in compounds:
        L.append("")
    L.append(dash)
    L += banner("8", "Loadings") + ["", v("DriftOnly", "OptLoa         ! Loading option [DriftOnly, MACRO, PRZM]"), "",
                                    "* Stretch for all loading types",
                                    "Yes     OptLoaStr   ! Loading to full stretch of water body [Yes|No]", "",
                                    "table Loadings"]
    for d in (loads or ["01-May-1980", "01-May-1981", "01-May-1982"]):
        L.append((d + "-09h00").ljust(24) + "Not_known".ljust(15) + "1".ljust(8) + " " + "0".ljust(6) + " " +
                 "1.9300E+000".ljust(12) + "   0")
    L += ["end_table", "", "", dash]
    L += banner("9", "Initial and boundary conditions for mass balance equations") + [
        "", "* Initial conditions", "",
        v("0.", "ConSysWatIni (g.m-3)  ! Initial total concentration in water layer [0|-]"), "",
        "table interpolate CntSysSedIni (mg.kg-1)", "end_table", "", "* Boundary conditions",
        v("0.", "ConAir (g.m-3)        ! Concentration  in air [0|-] "), "",
        v("0.", "ConWatSpg (g.m-3)     ! Concentration in incoming seepage water [0|-]"), "", dash]
    L += [dash, "", "* Section  10: Output control", "*   Section 10a: General", dash, "",
          v("No", "OptDelOutFiles   ! Remove *.out file after simulation [Yes|No]"),
          "DaysFromSta           DateFormat       DateFormat [DaysFromSta, DaysFrom1900, Years]", "",
          "e14.6                 RealFormat       ! Format of ordinary output", "",
          v(out_step, "OptDelTimPrn  ! Output time step [Hour|Day|Decade|Month|Year|"),
          "                          ! Automatic|Other]", "",
          v("0.01", "ThiLayTgt1 (m)   ! Depth defining the thickness of the target sediment layer 1"),
          "                             ! for output of (averaged) content [1e-5|1] ", "",
          v("Yes", "OptOutputThiLayTgt2  ! Output of contents in 2nd target layer of sediment [Yes|No]"), "",
          "    * If OptOutputThiLayTgt2 is 'Yes' then specify",
          "    " + v("0.05", "ThiLayTgt2 (m)        ! Depth defining the thickness of target sediment layer 2"),
          "    " + v("Tgt1", "OptSedLayTargetPercentile ! Options for target layer sediment for selection"), "",
          "None      OptOutputDistances ! Options for distances of water layer grid points at which", "",
          "table HorVertProfiles", "end_table", "",
          "FOCUS                 OptReport        ! [FOCUS]",
          "Yes                   ExposureReport   ! Exposure report [Yes|No]", "",
          v("0", "InitYears (-)    ! Length of warming-up period in years [0|]"), "",
          v("0", "TargetPercentile (%) ! Target percentile resulting in selected year [0|100]"),
          "01-Jan      StaTimPrdTgt         ! Start date of target period for selection of",
          "31-Dec      EndTimPrdTgt         ! End date of target period for selection of", "",
          "*  ! Print column oriented output files (csv format)",
          v("Yes", "ConcentrationsTgt  ! Concentration in water FOCUS target segment and contents in"),
          v("Yes", "MassBalWaterLayer  ! Mass balance of substance in water layer"),
          v("Yes", "MassBalSediment    ! Mass balance of substance in sediment"),
          v("Yes", "Distribution       ! Distribution of substance in water body"),
          v("Yes", "Hydrology          ! Water depth and discharge"),
          v("Yes", "LateralFluxes      ! Lateral water flows and substance fluxes from drainage"),
          "                               ! runoff and erosion", dash, "",
          v("Yes", "PrintCumulatives ! [Yes, No]"), "", dash, "* End of KAVELO input file", dash]
    open(name, "wb").write(("\r\n".join(L) + "\r\n").encode("cp1252"))


ditch_flow = [
    "Constant           OptFloWat             ! Option for water flow [Constant, SimpleDitch, Transient, InfiltrationPond]",
    "    * If OptWaterSystemType is 'WaterCourse' or", "    * (OptFloWat is \u2018Constant\u2019 and NumSeg > 1) then specify",
    "    Input       OptDis   ! Dispersion calculation method [Input, Fischer]", "",
    "        * If OptDis is 'Input' then specify",
    "        " + v("0.5", "CofDisPhsInp (m2.d-1) ! Dispersion coefficient  [0|1e6]"),
    "", dash, "* Section 3b: Constant water flow", "*", "* If OptFloWat is 'Constant'", dash,
    v("0.3", "DepWat (m)           ! Water depth [0.001|10]"),
    v("100.", "VelWatFlwBas (m.d-1) ! Flow velocity [-1e5|1e5]")]
pond_flow = [
    "Transient           OptFloWat             ! Option for water flow (Constant, Transient)",
    "    * If OptFloWat is 'Transient' then specify",
    "    Pond        OptWaterSystemType  ! Water system type [Pond, WaterCourse]",
    "", dash, "* Section 3c: Variable water flow: pond", "*", dash,
    v("0.45", "AreaSurPndInp (ha)  ! Size of surrounding area discharging excss water into the pond"),
    "                               ! [0|100]",
    v("3.", "QBasPndInp (m3.d-1) ! Base flow, i.e. inflow into pond [0|50]"),
    v("0.5", "HgtCrePnd (m)       ! Height of the weir crest at outflow [0.1|5]"),
    v("0.5", "WidCrePnd (m)       ! Width of the weir crest at outflow [0.01|10]")]
stream_flow = [
    "Transient           OptFloWat             ! Option for water flow (Constant, Transient)",
    "    * If OptFloWat is 'Transient' then specify",
    "    WaterCourse OptWaterSystemType  ! Water system type [Pond, WaterCourse]",
    "    * If OptWaterSystemType is 'WaterCourse' then specify",
    "    Fischer     OptDis   ! Dispersion calculation method [Input, Fischer]",
    "", dash, "* Section 3d: Variable water flow: watercourse", "*", dash,
    v("100.", "AreaUpsWatCrsInp (ha)  ! Area of upstream catchment [0|1e4]"),
    v("200.", "QBasWatCrsInp (m3.d-1) ! Base flow from upstream catchment [0|1e4]"),
    v("0.001", "SloBotRepCha (-)       ! Slope bottom representative channel [0|0.01]"),
    v("0.2", "HgtCreRepCha (m)       ! Height of the weir crest [0.01|5]"),
    v("0.5", "WidCreRepCha (m)       ! Width of the weir crest [0.01|10]"),
    v("100.", "LenRepCha (m)          ! Length representative channel [10|2000]"),
    v("1.", "WidBotRepCha (m)       ! Width bottom representative channel [0.1 - 10]"),
    v("40.", "CofRghRef (s-1)        ! Value Manning coefficient for bottom roughness at 1 m"),
    "                                   ! water depth in water body [1|100]",
    v("1.3", "CofVelHea (m.s-1)      ! Energy coefficient due to non-uniform distribution of "),
    "                                   ! flow velocities in cross section [1.1|1.5]"]

if __name__ == "__main__":
    write("ditch.txw", ditch_flow, "100.".ljust(10) + "5".ljust(10) + "1.".ljust(10) + "1.".ljust(13) + "0.3".ljust(13))
    write("pond.txw", pond_flow, "30.".ljust(10) + "1".ljust(10) + "30.".ljust(10) + "0.".ljust(13) + "0.5".ljust(13))
    write("stream.txw", stream_flow, "100.".ljust(10) + "20".ljust(10) + "1.".ljust(10) + "1.".ljust(13) +
          "0.3".ljust(13), out_step="Hour")
