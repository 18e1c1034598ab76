#include "DSDMu.h"

#include "DataSet.h"
#include "UniConnection.h"

TDSDM* DSDM = nullptr;

TDSDM::TDSDM(QObject* parent)
    : QObject(parent)
    , DSDBConnection(new UniConnection(this))
    , UniConnection_zib(new UniConnection(this))
    , zib_Connection(new UniConnection(this))
    , ImageServer_hos(new UniConnection(this))
    , fcds(new ClientDataSet(this))
{
    DSDBConnection->setObjectName(QStringLiteral("DSDBConnection"));
    UniConnection_zib->setObjectName(QStringLiteral("UniConnection_zib"));
    zib_Connection->setObjectName(QStringLiteral("zib_Connection"));
    ImageServer_hos->setObjectName(QStringLiteral("ImageServer_hos"));
    fcds->setObjectName(QStringLiteral("fcds"));
    if (!DSDM)
        DSDM = this;
}

TDSDM::~TDSDM()
{
    if (DSDM == this)
        DSDM = nullptr;
}
