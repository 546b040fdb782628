// The record's operations under the names record classes know and override:
// each forwards to the collaborator that holds it (load, save, delete, change
// log, notices, relations, lists, message texts), which works on the record
// through its public members. This file sits above all of them.

#include "uUrClass.h"

#include "uRelace.h"
#include "uSestaveniZpravy.h"
#include "uZaznamDelete.h"
#include "uZaznamList.h"
#include "uZaznamLoad.h"
#include "uZaznamLog.h"
#include "uZaznamMemberList.h"
#include "uZaznamNotices.h"
#include "uZaznamSave.h"

void TZaznamBase::Load(int aId, const QString &aWhereCislo, const QString &fieldNames)
{
    ZaznamLoad::ById(*this, aId, aWhereCislo, fieldNames);
}

bool TZaznamBase::Load(const QString &cislo)
{
    return ZaznamLoad::ByNumber(*this, cislo);
}

void TZaznamBase::Post(bool dontSendRefresh, DataSet *aDataSet, DataSet *aDataSetVP, bool aNeprovadetRelace)
{
    TZaznamSave(*this, dontSendRefresh, aDataSet, aDataSetVP, aNeprovadetRelace).Run();
}

TTypStornoDokl TZaznamBase::Delete(bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                   TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn)
{
    return ZaznamDelete::Delete(*this, dontSendRefresh, typStornoDokl, typSmazaniDoklSet, dontRefreshSezn);
}

void TZaznamBase::Cancel()
{
    ZaznamDelete::Cancel(*this);
}

QString TZaznamBase::GetLogZmena(bool jenVP) const
{
    return ZaznamLog::Zmena(*this, jenVP);
}

void TZaznamBase::Log(TSQLOperation operation, TSQLOperation operationVP, bool dontSendRefresh)
{
    ZaznamLog::Write(*this, operation, operationVP, dontSendRefresh);
}

void TZaznamBase::DumpLog(MemTable &adoMd, int pocetZaznamu, TLogGridColumns *grid) const
{
    ZaznamLog::Dump(*this, adoMd, pocetZaznamu, grid);
}

QString TZaznamBase::DataToStr(const QString &oddelovacPole) const
{
    return ZaznamLog::DataToStr(*this, oddelovacPole);
}

void TZaznamBase::StrToData(const QString &sData, const QString &oddelovacPole)
{
    ZaznamLog::StrToData(*this, sData, oddelovacPole);
}

void TZaznamBase::SendRefresh() const
{
    ZaznamNotices::SendRefresh(*this);
}

void TZaznamBase::SendRefreshSezn(bool zaznamSeradit)
{
    ZaznamNotices::SendRefreshSezn(*this, zaznamSeradit);
}

QString TZaznamBase::GetTextEmailSMS(const QString &sablona) const
{
    return SestavitZpravu(*this, sablona, m_class.GetParametryZpravy());
}

TRelace &TZaznamBase::Relace() const
{
    // Made when first asked for: most records never change a key.
    if (!FRelace) FRelace.reset(new TRelace(const_cast<TZaznamBase &>(*this)));
    return *FRelace;
}

bool TZaznamBase::JeZamcenVSeznamu() const
{
    return ZaznamJeZamcenVSeznamu(*this);
}

void TZaznamBase::AttachToList(TZaznamList &list, int index)
{
    MX_ASSERT(index >= 0 && index < list.Count() && list.GetZaznam(index) == this);
    FZaznamList = &list;
}

void TZaznamBase::SetMemberOf(TZaznamMemberList *list)
{
    // The record names the list that holds it, and only while it does.
    MX_ASSERT(list ? list->IndexOf(this) >= 0 && (!m_memberOf || m_memberOf == list)
                   : !m_memberOf || m_memberOf->IndexOf(this) < 0);
    m_memberOf = list;
}

void TZaznamBase::LeaveMemberList()
{
    if (m_memberOf) m_memberOf->Leave(this);
}
