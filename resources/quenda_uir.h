#pragma once
// Identifiers of the panel resource "quenda.uir": panel resource ids and, per panel, the
// control ids by role. Ids are stable: new ones are appended, existing ones are never
// renumbered (configuration code and tests refer to them by value through these names).
//
// Control ids are unique within their panel only. Per-channel rows use small constexpr
// functions (channel k counts from 1) so that a row's ids stay together.

#include "shell/ui/ui.h"

namespace res {

inline constexpr const char* kFileName = "quenda.uir";

/// The whole resource: all 26 panels, the main menu bar on the main panel.
ui::Resource QuendaUir();

// ---- panels (resource ids, in the program's load order) ------------------------------
inline constexpr int kPanelMeasN = 1;        // normal-mode settings page
inline constexpr int kPanelMeasH = 2;        // CE harmonics settings page
inline constexpr int kPanelMeasF = 3;        // flicker settings page
inline constexpr int kPanelMeasH100 = 4;     // harmonics-to-99 settings page
inline constexpr int kPanelMeasT = 5;        // transients page, VARO1/VARO4
inline constexpr int kPanelMain = 6;         // main window (panelHandle)
inline constexpr int kPanelStart = 7;        // start page of the parameters dialog
inline constexpr int kPanelError = 8;        // error panel (panelHandleERR)
inline constexpr int kPanelIO = 9;           // analog inputs and outputs page
inline constexpr int kPanelGraph = 10;       // six strip charts of the run
inline constexpr int kPanelRanges = 11;      // ranges and sensors page
inline constexpr int kPanelMeas = 12;        // measuring-mode page (nested tabs)
inline constexpr int kPanelParam = 13;       // logging parameters (options) page
inline constexpr int kPanelPar2 = 14;        // the tabbed parameters dialog
inline constexpr int kPanelStartStop = 15;   // start/stop and gated-logging page
inline constexpr int kPanelCustom = 16;      // custom formula page
inline constexpr int kPanelXTrig = 17;       // extended trigger dialog
inline constexpr int kPanelDAvail = 18;      // captured-data retrieval dialog
inline constexpr int kPanelView = 19;        // waveform and spectrum view
inline constexpr int kPanelWait = 20;        // wait notice
inline constexpr int kPanelContinue = 21;    // continue notice
inline constexpr int kPanelScope = 22;       // scope parameters
inline constexpr int kPanelTransV8 = 23;     // transients page, VARO8
inline constexpr int kPanelTransParam = 24;  // transient parameter summary
inline constexpr int kPanelNote = 25;        // notebook
inline constexpr int kPanelStatus = 26;      // status notice
inline constexpr int kPanelCount = 26;

// ---- main menu bar (on the main panel) ------------------------------------------------
namespace menu {
inline constexpr int kMenuBar = 1;
// configuration menu
inline constexpr int kConfigMenu = 10;
inline constexpr int kConnectCreate = 11;   // "Connect VARO and create a configuration"
inline constexpr int kSave = 12;            // "Save a configuration"
inline constexpr int kLoad = 13;            // "Load a configuration from a disk"
// The dialog's pages on their own and the log file, below a separator: commands that
// change the set-up, so they go dimmed with the menu while a session is open.
inline constexpr int kConfigSeparator = 14;
inline constexpr int kLogOptions = 15;      // "Logging options" (cbOptions)
inline constexpr int kMeasureParams = 16;   // "Measuring mode and its settings" (cbMeasureP)
inline constexpr int kInputsOutputs = 17;   // "Analog inputs and outputs" (CALLIO)
inline constexpr int kLogFile = 18;         // "Choose the log file" (CALLSAVEAS)
// signal-list menu
inline constexpr int kSignalMenu = 20;
inline constexpr int kDeleteItem = 21;      // "Delete an item from the list of signals"
inline constexpr int kDeleteSame = 22;      // "Delete identical items from the list of signals"
inline constexpr int kDeleteAll = 23;       // "Delete all items from the list of signals"
// scope menu
inline constexpr int kScopeMenu = 30;
inline constexpr int kScopePar = 31;        // "Set parameters of VARO scope"
inline constexpr int kTriggerCond = 32;     // "Set triggering conditions for the transients"
// measuring-mode menu (checkable items)
inline constexpr int kModeMenu = 40;
inline constexpr int kContinuous = 41;      // "Continuous measuring mode"
inline constexpr int kStep = 42;            // "Step measuring mode"
inline constexpr int kSampling = 43;        // "Measurement of the sampling values"
// measurement menu
inline constexpr int kMeasureMenu = 50;
inline constexpr int kInitVaro = 51;        // "Connect and initialise the VARO"
inline constexpr int kStart = 52;           // "Start measurement"
inline constexpr int kInterrupt = 53;       // "Interrupt the searching of a transient"
inline constexpr int kCloseSession = 54;    // "Stop measurement and disconnect a VARO"
// view menu
inline constexpr int kViewMenu = 60;
inline constexpr int kViewPlot = 61;        // "View plot"
inline constexpr int kHidePlot = 62;        // "Hide plot"
inline constexpr int kClear = 63;           // "Clear the data table and plots"
inline constexpr int kNotebook = 64;        // "Show and edit the notebook"
// last menu
inline constexpr int kHelpMenu = 70;
inline constexpr int kAbout = 71;           // "About QUENDA" (callback "cbAbout")
inline constexpr int kQuit = 72;            // "Quit" (callback "CALLQUIT")
}  // namespace menu

// ---- main window -----------------------------------------------------------------------
namespace main_panel {
inline constexpr int kAvailableList = 1;    // catalogue of the active mode (cbSignalBox)
inline constexpr int kSignalList = 2;       // values to be logged, checkable (cbDataList)
inline constexpr int kCommandLine = 3;      // value-list text sent to the analyzer
inline constexpr int kOrderFrom = 4;        // range field FROM (order or variable index)
inline constexpr int kOrderTo = 5;          // range field TO
inline constexpr int kRangeCaption = 6;     // third range field: caption of FROM/TO
inline constexpr int kRangeOk = 7;          // OK of the order range (cbList_OK)
inline constexpr int kDescription = 8;      // description of the selected entry's channel
inline constexpr int kDataTable = 9;        // data table, line 0 = column header
inline constexpr int kSpectrumTable = 10;   // spectrum lines (cbSpectrumSave), hidden
inline constexpr int kFileName = 11;        // log / samples file name (indicator)
inline constexpr int kConnectionLed = 12;   // session being set up or open
inline constexpr int kSavingLed = 13;       // values go to a log file
inline constexpr int kReceivedLed = 14;     // capture lamp: waveforms received
inline constexpr int kWaitingLed = 15;      // capture lamp: waiting for waveforms
inline constexpr int kTrigger = 16;         // value-triggered capture switch (cbTrigger)
inline constexpr int kTriggerAbove = 17;    // direction: 0 below, 1 above the level
inline constexpr int kTriggerLevel = 18;    // trigger level (real)
inline constexpr int kTimer = 19;           // acquisition timer (cbTimer), off at start
inline constexpr int kRepeatRate = 20;      // timer interval in seconds (cbRepeatRate)
inline constexpr int kDriveNotice = 21;     // notice shown while a logger drive is waited for
inline constexpr int kSignalCaption = 22;   // caption above the signal list
inline constexpr int kAvailableCaption = 23;  // caption above the catalogue list
inline constexpr int kRunFrame = 24;        // frame around the timer interval and value trigger
}  // namespace main_panel

// ---- parameters dialog ----------------------------------------------------------------
namespace par2 {
inline constexpr int kTab = 1;              // tabCtrl: the seven pages
inline constexpr int kOk = 2;               // cbPar2_OK
inline constexpr int kCancel = 3;           // cbPar2_Cancel
inline constexpr int kStartStopPage = 6;    // the start/stop page's index in kTab
}  // namespace par2

namespace start {
inline constexpr int kDirect = 1;           // direct-connection switch (cbDirectMeasurement)
inline constexpr int kLogger = 2;           // logger switch (cbVEDRA)
inline constexpr int kLoggerAction = 3;     // 0 new project, 2 existing (cbStartTask)
inline constexpr int kDeviceList = 4;       // analyzers found (cbChooseIF)
inline constexpr int kProjectList = 5;      // projects on a logger drive (cbPrList)
inline constexpr int kIdentity = 6;         // identity box: model, maker, serial, firmware
inline constexpr int kSensors = 7;          // sensor box: one line per channel
inline constexpr int kOptions = 8;          // option check list
inline constexpr int kSearching = 9;        // "searching" notice
inline constexpr int kManual = 10;          // manual-selection switch (cbOneOnly)
inline constexpr int kIfType = 11;          // 0 serial, 1 GPIB (cbIFType)
inline constexpr int kGpibAddress = 12;
inline constexpr int kComPort = 13;
inline constexpr int kBaud = 14;            // index into the trial rates
inline constexpr int kFlow = 15;            // flow-control value
inline constexpr int kSerialLabel = 16;     // label of the serial inputs
inline constexpr int kModel = 17;           // model switch: on = single channel (cbDevice)
inline constexpr int kIdentityCaption = 18;
inline constexpr int kSensorsCaption = 19;
inline constexpr int kOptionsCaption = 20;
inline constexpr int kFrameConnection = 21;
inline constexpr int kFrameInterface = 22;
inline constexpr int kSearchAgain = 23;      // repeats the instrument search (cbSearchAgain)
}  // namespace start

namespace ranges {
// Row of measuring channel k (1..8).
constexpr int RowBase(int k) { return 100 + 20 * (k - 1); }
constexpr int ChannelLabel(int k) { return RowBase(k) + 0; }
constexpr int CurrentSensor(int k) { return RowBase(k) + 1; }   // cbShunt
constexpr int VoltageSensor(int k) { return RowBase(k) + 2; }   // cbUsensor
constexpr int CurrentAuto(int k) { return RowBase(k) + 3; }     // cbAutoRangeI
constexpr int VoltageAuto(int k) { return RowBase(k) + 4; }     // cbAutoRangeU
constexpr int CurrentRange(int k) { return RowBase(k) + 5; }
constexpr int VoltageRange(int k) { return RowBase(k) + 6; }
constexpr int CurrentScale(int k) { return RowBase(k) + 7; }
constexpr int VoltageScale(int k) { return RowBase(k) + 8; }
constexpr int SensorId(int k) { return RowBase(k) + 9; }        // sensor identification
constexpr int Clamp(int k) { return RowBase(k) + 10; }          // k = 1..4: cbClamp1..4
// Column headings.
inline constexpr int kHeadSensors = 1;
inline constexpr int kHeadAuto = 2;
inline constexpr int kHeadRanges = 3;
inline constexpr int kHeadScales = 4;
inline constexpr int kHeadSensorId = 5;
inline constexpr int kHeadClamp = 6;
}  // namespace ranges

namespace meas {
inline constexpr int kMode = 1;             // measuring-mode choice (cbMode)
inline constexpr int kTab = 2;              // tabCtrlMeas: the six mode pages
}  // namespace meas

// Group settings of the normal page: group g = 0..3 (A..D).
namespace meas_n {
inline constexpr int kCycle = 1;
inline constexpr int kAver = 2;
inline constexpr int kWire = 3;             // wiring of channels 1..4 (cbWiring)
inline constexpr int kAron = 4;             // linked-channel switch, first pair
inline constexpr int kWire2 = 5;            // wiring of channels 5..8 (cbWiring)
inline constexpr int kAron2 = 6;            // linked-channel switch, second pair
inline constexpr int kChannel = 7;          // channel-number input (cbChanBox)
inline constexpr int kChannelText = 8;      // description of that display channel
inline constexpr int kChannelGroup = 9;     // "Group A" / "Group B"
constexpr int GroupBase(int g) { return 100 + 20 * g; }
constexpr int GroupLabel(int g) { return GroupBase(g) + 0; }
constexpr int Coupl(int g) { return GroupBase(g) + 1; }   // groups A, B (not VARO8)
constexpr int Sync(int g) { return GroupBase(g) + 2; }    // A: cbSync_A, B: cbSync_B
constexpr int Filt(int g) { return GroupBase(g) + 3; }
constexpr int Scpl(int g) { return GroupBase(g) + 4; }
constexpr int Href(int g) { return GroupBase(g) + 5; }
constexpr int Trga(int g) { return GroupBase(g) + 6; }    // VARO8 only
constexpr int Trgp(int g) { return GroupBase(g) + 7; }    // VARO8 only
constexpr int Trgt(int g) { return GroupBase(g) + 8; }    // VARO8 only
}  // namespace meas_n

namespace meas_h {
inline constexpr int kHours = 1;            // evaluation time
inline constexpr int kMinutes = 2;
inline constexpr int kSeconds = 3;
inline constexpr int kEdit = 4;
inline constexpr int kEval = 5;
inline constexpr int kSmoo = 6;
inline constexpr int kFrameTime = 7;
inline constexpr int kFrameEvaluation = 8;
}  // namespace meas_h

namespace meas_f {
inline constexpr int kMinutes = 1;          // observation time
inline constexpr int kSeconds = 2;
inline constexpr int kPeriods = 3;
inline constexpr int kFrameTime = 4;
}  // namespace meas_f

namespace meas_h100 {
inline constexpr int kWire = 1;             // wiring of channels 1..4 (cbWiring100)
inline constexpr int kWire2 = 2;            // wiring of channels 5..8 (cbWiring100)
constexpr int GroupBase(int g) { return 100 + 20 * g; }
constexpr int GroupLabel(int g) { return GroupBase(g) + 0; }
constexpr int Coupl(int g) { return GroupBase(g) + 1; }   // groups A, B
constexpr int Sync(int g) { return GroupBase(g) + 2; }
constexpr int Fdiv(int g) { return GroupBase(g) + 3; }
constexpr int Filt(int g) { return GroupBase(g) + 4; }    // VARO8 only
constexpr int Scpl(int g) { return GroupBase(g) + 5; }    // VARO8 only
constexpr int Trga(int g) { return GroupBase(g) + 6; }    // VARO8 only
constexpr int Trgp(int g) { return GroupBase(g) + 7; }    // VARO8 only
constexpr int Trgt(int g) { return GroupBase(g) + 8; }    // VARO8 only
}  // namespace meas_h100

// Transients, VARO1/VARO4: group g = 0 (A) or 1 (B); condition box j = 0..6.
namespace meas_t {
inline constexpr int kRec = 1;              // recording time
inline constexpr int kPre = 2;              // pre-trigger share
inline constexpr int kWire = 3;             // transient wiring (cbWiringTr)
inline constexpr int kDur = 4;              // trigger duration
constexpr int GroupBase(int g) { return 100 + 40 * g; }
constexpr int GroupLabel(int g) { return GroupBase(g) + 0; }
constexpr int Src(int g) { return GroupBase(g) + 1; }
constexpr int Lia(int g) { return GroupBase(g) + 2; }
constexpr int Lib(int g) { return GroupBase(g) + 3; }
constexpr int Du(int g) { return GroupBase(g) + 4; }
constexpr int Dt(int g) { return GroupBase(g) + 5; }
constexpr int Dx(int g) { return GroupBase(g) + 6; }
constexpr int Coupl(int g) { return GroupBase(g) + 7; }
constexpr int Sync(int g) { return GroupBase(g) + 8; }
constexpr int Filt(int g) { return GroupBase(g) + 9; }
constexpr int OrBox(int g, int j) { return GroupBase(g) + 10 + j; }   // "TOCR" bits
constexpr int AndBox(int g, int j) { return GroupBase(g) + 20 + j; }  // "TACR" bits
constexpr int OrLabel(int g) { return GroupBase(g) + 30; }
constexpr int AndLabel(int g) { return GroupBase(g) + 31; }
}  // namespace meas_t

// Transients, VARO8: one row per measuring channel k = 1..8.
namespace trans_v8 {
inline constexpr int kHeadOr = 1;
inline constexpr int kHeadAnd = 2;
inline constexpr int kHeadSrc = 3;
inline constexpr int kHeadFun = 4;
inline constexpr int kHeadLib = 5;
inline constexpr int kHeadLia = 6;
inline constexpr int kHeadDur = 7;
constexpr int RowBase(int k) { return 100 + 10 * (k - 1); }
constexpr int ChannelLabel(int k) { return RowBase(k) + 0; }
constexpr int OrBox(int k) { return RowBase(k) + 1; }     // cbAnd
constexpr int AndBox(int k) { return RowBase(k) + 2; }    // cbAnd
constexpr int Src(int k) { return RowBase(k) + 3; }
constexpr int Fun(int k) { return RowBase(k) + 4; }
constexpr int Lib(int k) { return RowBase(k) + 5; }
constexpr int Lia(int k) { return RowBase(k) + 6; }
constexpr int Dur(int k) { return RowBase(k) + 7; }
}  // namespace trans_v8

// Analog inputs and outputs i = 1..8.
namespace io {
inline constexpr int kGroup1 = 1;           // io_flag1 (cbGroup1)
inline constexpr int kGroup2 = 2;           // io_flag2 (cbGroup1_2)
inline constexpr int kOGroup1 = 3;          // o_flag1 (cbOGroup1)
inline constexpr int kOGroup2 = 4;          // o_flag2 (cbOGroup2)
inline constexpr int kInputsCaption = 5;
inline constexpr int kOutputsCaption = 6;
constexpr int InZero(int i) { return 100 + 4 * (i - 1); }
constexpr int InFs(int i) { return 101 + 4 * (i - 1); }
constexpr int InLabel(int i) { return 102 + 4 * (i - 1); }
constexpr int OutZero(int i) { return 200 + 4 * (i - 1); }
constexpr int OutFs(int i) { return 201 + 4 * (i - 1); }
constexpr int OutVal(int i) { return 202 + 4 * (i - 1); }
constexpr int OutLabel(int i) { return 203 + 4 * (i - 1); }
}  // namespace io

namespace custom {
inline constexpr int kFormula = 1;          // formula text box
inline constexpr int kCaption = 2;
}  // namespace custom

namespace param {
inline constexpr int kSaving = 1;           // data_file switch (cbSaving)
inline constexpr int kFileName = 2;         // log file path
inline constexpr int kFileButton = 3;       // cbFile
inline constexpr int kSeparator = 4;        // column separator (character code)
inline constexpr int kHeaderLine = 5;
inline constexpr int kDateTimeCols = 6;
inline constexpr int kDecimalPoint = 7;
inline constexpr int kLinesPerFile = 8;
inline constexpr int kInterval = 9;         // logging interval, s
inline constexpr int kCopyMode = 10;        // step trigger: 0 "INIM", 1 "COPY"
inline constexpr int kAveraging = 11;       // 0..4
inline constexpr int kLen = 12;             // remote-lock switch (cbLen)
inline constexpr int kOk = 13;              // cbParam_OK (page shown on its own)
inline constexpr int kCancel = 14;          // cbParam_Cancel
inline constexpr int kStepCaption = 15;     // the further control hidden with copy mode
inline constexpr int kFrameFile = 16;
inline constexpr int kFrameAcquisition = 17;
}  // namespace param

namespace start_stop {
inline constexpr int kDurationSwitch = 1;   // duration_limited (cbAutostop)
inline constexpr int kDuration = 2;         // "hh:mm:ss"
inline constexpr int kDateSwitch = 3;       // date_limited (cbFlagStartStop)
inline constexpr int kStartDate = 4;        // "d/m/yyyy"
inline constexpr int kStartTime = 5;        // "h:m:s"
inline constexpr int kStopDate = 6;
inline constexpr int kStopTime = 7;
inline constexpr int kSupport = 8;          // support switch (cbSupport)
inline constexpr int kConditions = 9;       // gated logging master switch (cbCondition)
inline constexpr int kHold = 10;            // log-while-start switch (cond_hold)
inline constexpr int kStartLabel = 11;      // caption of the start condition
inline constexpr int kStopLabel = 12;       // caption of the stop condition
inline constexpr int kFrameLimits = 13;
inline constexpr int kFrameGate = 14;
// Digital input n = 1..4: n = 1 cbDI1 / cbDI1_2, n = 2..4 cbDIn / cbDIn_2.
constexpr int StartInput(int n) { return 100 + (n - 1); }
constexpr int StartOperator(int n) { return 110 + (n - 1); }  // n = 2..4: 0 AND, 1 OR
constexpr int StopInput(int n) { return 120 + (n - 1); }
constexpr int StopOperator(int n) { return 130 + (n - 1); }
}  // namespace start_stop

// ---- other panels -----------------------------------------------------------------------
namespace graph {
constexpr int Chart(int p) { return p; }    // strip chart of plot p = 1..6 (cbGraph)
/// The label of a chart that shows nothing.
inline std::string ChartLabel(int p) { return "Plot " + std::to_string(p); }
inline constexpr int kClose = 10;           // cbHideGraph
}  // namespace graph

namespace note {
inline constexpr int kText = 1;             // notebook text box; label = file name
inline constexpr int kOk = 2;               // cbNoteOK
}  // namespace note

namespace error {
inline constexpr int kMessage = 1;          // what went wrong
inline constexpr int kOk = 2;               // cbOK
}  // namespace error

namespace scope {
inline constexpr int kMultiplier = 1;       // "Recorded cycles" / "Minimum division" (cbRecCycl)
inline constexpr int kScopeRate = 2;        // sampling frequency, Hz
inline constexpr int kRecordTime = 3;       // recording time, s
inline constexpr int kCurrent = 4;          // signal bit 8 (cbRecI)
inline constexpr int kVoltage = 5;          // signal bit 16 (cbRecU)
inline constexpr int kPower = 6;            // signal bit 32 (cbRecP)
inline constexpr int kMemorySize = 7;
inline constexpr int kOk = 8;               // cbRecOK
inline constexpr int kCancel = 9;           // cbRecCancel
inline constexpr int kSignalsCaption = 10;
}  // namespace scope

namespace davail {
inline constexpr int kSignalList = 1;       // sampled signal kinds, checkable
inline constexpr int kChannelList = 2;      // channels, checkable
inline constexpr int kStartA = 3;           // group A window start, s
inline constexpr int kStopA = 4;
inline constexpr int kStartB = 5;           // group B window, two groups only
inline constexpr int kStopB = 6;
inline constexpr int kLabelA = 7;
inline constexpr int kLabelB = 8;           // the two further group-B labels
inline constexpr int kLabelB2 = 9;
inline constexpr int kRetrieve = 10;        // CALLGETDATA
inline constexpr int kConfirm = 11;         // cbConfirm
inline constexpr int kSignalsCaption = 12;
inline constexpr int kChannelsCaption = 13;
}  // namespace davail

namespace view {
inline constexpr int kItemList = 1;         // plot items (cbSignal)
inline constexpr int kSpectrum = 2;         // 0 waveform, 1 spectrum (cbFFT)
inline constexpr int kPhase = 3;            // 0 amplitude, 1 phase (cbSpectrum)
inline constexpr int kGraph = 4;            // waveform or amplitude spectrum
inline constexpr int kPhaseGraph = 5;       // phase spectrum
inline constexpr int kZeroCrossing = 6;     // cbZeroCrossing
inline constexpr int kPeriods = 7;          // cbPeriods
inline constexpr int kFrequency = 8;        // signal frequency, Hz
inline constexpr int kLineSpacing = 9;      // signal frequency / periods, Hz
inline constexpr int kLowerBound = 10;      // Hz
inline constexpr int kUpperBound = 11;      // Hz
inline constexpr int kNaturalSpacing = 12;  // line-spacing switch
inline constexpr int kLogScale = 13;        // Y mapping (cbScaling)
inline constexpr int kRecalculate = 14;     // cbRecal
inline constexpr int kProgress = 15;        // percent of lines computed
inline constexpr int kResolution = 16;      // "dt / s" or "df/ Hz"
}  // namespace view

namespace wait {
inline constexpr int kMessage = 1;
}  // namespace wait

namespace xtrig {
inline constexpr int kTrde = 1;             // first selection
inline constexpr int kTrdf = 2;             // second selection
inline constexpr int kTrdl = 3;             // lower level
inline constexpr int kTrdh = 4;             // upper level
inline constexpr int kOk = 5;               // cbXtrigOK
inline constexpr int kCancel = 6;           // cbXTrigCancel
}  // namespace xtrig

namespace trans_param {
inline constexpr int kText = 1;             // summary of the transient settings
inline constexpr int kOk = 2;               // cbOK
}  // namespace trans_param

namespace continue_panel {
inline constexpr int kMessage = 1;
inline constexpr int kOk = 2;               // cbOK
}  // namespace continue_panel

namespace status {
inline constexpr int kText = 1;
inline constexpr int kOk = 2;               // cbOK
}  // namespace status

}  // namespace res
