// Control identifiers of the logon, membership wizard, correction and small progress dialogs.
#pragma once

// Logon dialog.
constexpr int cIdEnter = 1;
constexpr int cIdExit = 2;
constexpr int cIdNewMember = 1000;
constexpr int cIdSavePassword = 1001;
// Logon dialog and wizard page 1.
constexpr int cIdPassword = 1002;
constexpr int cIdUserName = 1003;
// Wizard page 1.
constexpr int cIdRealName = 1004;
constexpr int cIdEmail = 1005;
constexpr int cIdVerifyPassword = 1006;
constexpr int cIdCity = 1009;
constexpr int cIdState = 1010;
constexpr int cIdPostalCode = 1011;
constexpr int cIdCountry = 1012;
constexpr int cIdAge = 1015;
constexpr int cIdSex = 1016;
constexpr int cIdNoNewsletter = 1046;
constexpr int cIdAddress = 1069;
// Wizard page 2.
constexpr int cIdHome = 1043;
constexpr int cIdWork = 1044;
constexpr int cIdSchool = 1045;
constexpr int cIdOccupation = 1047;
constexpr int cIdIncome = 1049;
constexpr int cIdCpu = 1050;
constexpr int cIdRam = 1051;
constexpr int cIdMonitor = 1052;
constexpr int cIdConnection = 1053;
constexpr int cIdEducation = 1068;
// Correction dialog.
constexpr int cIdCorrectionOK = 1;
constexpr int cIdCorrectionCancel = 2;
constexpr int cIdCorrectionEdit = 1072;
constexpr int cIdCorrectionLine1 = 1073;
constexpr int cIdCorrectionLine2 = 1074;
constexpr int cIdCorrectionLine3 = 1075;
// Small progress box.
constexpr int cIdProgressCancel = 2;
constexpr int cIdProgressBar = 1000;
constexpr int cIdProgressText = 1065;
// Decoration of the logon dialog.
constexpr int cIdPicture = 1100;
constexpr int cIdFirstTimeText = 1101;
// Wizard buttons, page caption and labels.
constexpr int cIdWizardBack = 12323;
constexpr int cIdWizardNext = 12324;
constexpr int cIdWizardFinish = 12325;
constexpr int cIdWizardCancel = 2;
constexpr int cIdWizardCaption = 1200;
constexpr int cIdWizardLabel = 1201; // and up
