// The UI resources: built in a fixed order, rebuilt on setting changes.
#include "UIResources.h"
#include "SkinIcons.h"
#include "SkinBackground.h"
#include "Alerts.h"
#include "Notifications.h"
#include "AntiSpamBot.h"
#include "ProgramTexts.h"
#include "GlobalSettings.h"
#include "CoreServicesGui.h"
#include "MessageWindow.h"
#include "SmiliesBar.h"
#include "ZavFile.h"
#include "ZavWMMUI_Controller.h"
#include "../messaging/ProgramTexts.h"

CUIResources::CUIResources(HWND mainWindow)
    : m_pIcons(nullptr), m_pBackground(nullptr), m_pLang(nullptr), m_pAlerts(nullptr), m_pNotifications(nullptr),
      m_pSmilies(nullptr), m_pAntiSpam(nullptr), m_pMessageWindow(nullptr), m_hMessageWindow(nullptr)
{
    CGlobalSettings* settings = GetGlobalSettings();
    m_pIcons = new CSkinIcons();
    m_pBackground = new CSkinBackground(*m_pIcons);
    InstallCoreServiceGui();

    m_pLang = new MUI::CZavWMMUI_Controller(GetAppDir() + CZavString(L"Langs\\"), CZavString(L"Zav_"),
                                            CZavString(L"English"), ZavBuiltInText);
    if (settings)
        m_pLang->ChangeLang(settings->m_interface.m_strLanguage);
    SetProgramLang(m_pLang);
    SetProgramLanguage(m_pLang);

    m_pAlerts = new CAlerts(mainWindow);
    m_pNotifications = new CNotificationManager();
    m_pNotifications->SetTextSource(m_pLang);
    m_pNotifications->SetMainWindow(mainWindow);
    CreateSmileyPack();
    m_pAntiSpam = new CAntiSpamBot();
}

CUIResources::~CUIResources()
{
    delete m_pNotifications;
    delete m_pAntiSpam;
    SetCurrentSmileyPack(nullptr);
    delete m_pSmilies;
    delete m_pAlerts;
    SetProgramLanguage(nullptr);
    SetProgramLang(nullptr);
    delete m_pLang;
    SetCoreServiceGui(nullptr);
    delete m_pBackground;
    delete m_pIcons;
}

void CUIResources::CreateSmileyPack()
{
    CGlobalSettings* settings = GetGlobalSettings();
    if (settings && settings->m_interface.m_nUseSmilies)
        m_pSmilies = new CSmileyPack(settings->m_interface.m_strSmileyPack, this);
    else
        m_pSmilies = new CSmileyPack();
    SetCurrentSmileyPack(m_pSmilies);
}

void CUIResources::SetMessageWindow(CMessageWindow* window)
{
    m_pMessageWindow = window;
    m_hMessageWindow = window ? static_cast<HWND>(*window) : nullptr;
}

void CUIResources::OnSmiliesLoaded(CSmileyPack* /*pack*/)
{
    HWND target = m_hMessageWindow;
    if (target)
        PostMessageW(target, WM_ZAV_SMILIES_LOADED, 0, 0);
}

void CUIResources::OnSettingChanged(int code)
{
    CGlobalSettings* settings = GetGlobalSettings();
    switch (code)
    {
    case ESettingSkin:
        m_pIcons->UnloadSkinImages();
        break;
    case ESettingSmilies:
        // Nothing may draw the old pack's frames once it is gone.
        if (m_pMessageWindow)
        {
            m_pMessageWindow->DropSmileyWidgets();
            if (CSmiliesBar* bar = m_pMessageWindow->GetSmiliesBar())
                bar->Reset();
        }
        SetCurrentSmileyPack(nullptr);
        delete m_pSmilies;
        m_pSmilies = nullptr;
        CreateSmileyPack();
        break;
    case ESettingLanguage:
        if (settings)
            m_pLang->ChangeLang(settings->m_interface.m_strLanguage);
        break;
    case ESettingAntiSpamStored:
    case ESettingAntiSpamQuestion:
    case ESettingAntiSpamAnswer:
    case ESettingAntiSpamConfirm:
        m_pAntiSpam->OnSettingChanged(static_cast<unsigned int>(code));
        break;
    default:
        break;
    }
}
