#pragma once
// A small municipal-utility firm for the utility runs: internal overhead 510, the head 3000 of
// sector 30 with its members 3010 and 3020, the head 4000 of sector 40 with 4010, productive
// 1010 and 1020, the key group 7100 spread 0.6 / 0.4 to 1010 and 1020, and the overhead 9100
// that the year-to-date run leaves out of its bases. Kinds: 101 revenue, 201 material, 2108
// left out of the cost bases; the allocation kinds 601..606 of the allocation fixture.
#include "allocfixture.h"

namespace alloctest {

class UtilityFirm : public Firm {
public:
    UtilityFirm()
    {
        sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('510','INTERNA REŽIJA',0),"
                          " ('1010','VODOVOD',0), ('1020','KANALIZACIJA',0), ('3000','SEKTOR 30',0),"
                          " ('3010','ČIŠČENJE',0), ('3020','ODVOZ',0), ('4000','SEKTOR 40',0), ('4010','POKOPALIŠČE',0),"
                          " ('7100','DELAVNICA',0), ('9100','UPRAVA',-1);"
                          "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('7100','1010',0.6,''),"
                          " ('7100','1020',0.4,'');");
    }
};

} // namespace alloctest
