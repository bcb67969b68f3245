-- Tables of a bid database as the host application lays them out.
-- Tabwell never creates tables; this file serves the sample maker and the tests.
-- Declared types matter: the result-set layer takes a column's kind from its declared type,
-- compared exactly, so numbers used in arithmetic are NUMERIC or INTEGER and codes stay TEXT
-- (even when they look like numbers) so that both quoted and bare comparisons find them.

-- Bid header, one row.
CREATE TABLE Bid_Info (
    BI_FileVer TEXT,
    BI_FILESPECVER TEXT,
    BI_ConstCd TEXT,
    BI_BidNotiCd TEXT,
    BI_EmCd TEXT,
    BI_BidName TEXT,
    BI_InputType TEXT,
    BI_BidCloseDate TEXT,
    BI_ORDERORGID INTEGER,
    BI_OrderOrg TEXT,
    BI_MainDept TEXT,
    BI_ChgrName TEXT,
    BI_ChgrTel TEXT,
    BI_MainDept2 TEXT,
    BI_ChgrName2 TEXT,
    BI_ChgrTel2 TEXT,
    BI_DemName TEXT,
    BI_DemDept TEXT,
    BI_DemChgrName TEXT,
    BI_DemChgrTel TEXT,
    BI_CoName TEXT,
    BI_CoAddress TEXT,
    BI_CoRegNo TEXT,
    BI_CoChiefName TEXT,
    BI_IncidentYN TEXT,
    BI_Memo TEXT,
    BI_MainBP_Cd TEXT,
    BI_ConDay TEXT,
    BI_CostAccountType TEXT,
    BI_BidKind TEXT,
    -- Converted to integers by the header load; kept as text so that a malformed value
    -- reaches the program as it was stored.
    BI_JudgeWay TEXT,
    BI_JUDGEWAYTYPE TEXT,
    BI_STDDIV TEXT,
    BI_ExpenseType TEXT,
    BI_BuyTax TEXT,
    BI_HRATE NUMERIC,
    BI_ADDCOST NUMERIC,
    BI_ExceptRate NUMERIC,
    BI_SECTIONCOST NUMERIC
);

-- Work parts of the bid.
CREATE TABLE Bid_Part (
    BP_Cd TEXT PRIMARY KEY,
    BP_Name TEXT,
    BP_PartCd TEXT,
    BP_PartKind TEXT,
    BP_AlterYN TEXT,
    BP_ChgrName TEXT,
    BP_ChgrTel TEXT,
    BP_MakerName TEXT,
    BP_MakerGrade TEXT,
    BP_MakerTel TEXT,
    BP_Memo TEXT,
    BP_GovSupp NUMERIC,
    BP_GovSupp2 NUMERIC,
    BP_GOVSUPP_TYPE INTEGER
);

-- Itemised statement: trade groups ("G") and items ("S").
CREATE TABLE Bid_Detail (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_PCd TEXT,
    BD_Level INTEGER,
    BD_Class TEXT,
    BD_Kind TEXT,
    BD_SundryPos TEXT,
    ED_NUM TEXT,
    BD_Name TEXT,
    BD_Size TEXT,
    BD_Unit TEXT,
    BD_Qty NUMERIC,
    BD_ORIQTY NUMERIC,
    BD_MPrice NUMERIC,
    BD_LPrice NUMERIC,
    BD_EPrice NUMERIC,
    BD_TPrice NUMERIC,
    BD_MCost NUMERIC,
    BD_LCost NUMERIC,
    BD_ECost NUMERIC,
    BD_TCost NUMERIC,
    BD_MsPrice NUMERIC,
    BD_LsPrice NUMERIC,
    BD_EsPrice NUMERIC,
    BD_TsPrice NUMERIC,
    BD_ACode TEXT,
    BD_OriCode TEXT,
    BD_ORINAME TEXT,
    BD_ORISIZE TEXT,
    BD_ORIUNIT TEXT,
    BD_EstimateGJ TEXT,
    ED_ITEMKIND TEXT,
    BD_Memo TEXT,
    BD_MNEGATIVE TEXT,
    BD_LNEGATIVE TEXT,
    BD_ENEGATIVE TEXT,
    BD_QTYMODIFIED TEXT,
    BD_ITEMMODIFIED TEXT,
    BD_SumPQty NUMERIC,
    BD_DRate NUMERIC,
    BD_BuyTax INTEGER,
    BD_BUYTAXCALCTYPE INTEGER,
    BD_ESTIMATEKIND INTEGER,
    BD_NPERMITQTY INTEGER,
    BD_NPERMITTYPE INTEGER,
    BD_SUBCONT INTEGER,
    BD_INSURANCEQTY TEXT,
    BD_WORKNAME TEXT,
    BD_CalcYN TEXT,
    BD_PartCd TEXT,
    BD_ORIFORM TEXT
);
CREATE INDEX Bid_Detail_Key ON Bid_Detail (BP_Cd, BD_DetailCd);

-- Lines of the original design that the bid deleted.
CREATE TABLE BID_DETAIL_DEL (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_Class TEXT,
    BD_Kind TEXT,
    BD_Level INTEGER,
    ED_NUM TEXT,
    BD_Name TEXT,
    BD_Size TEXT,
    BD_Unit TEXT,
    BD_Qty NUMERIC,
    BD_ORIQTY NUMERIC,
    BD_ORINAME TEXT,
    BD_ORISIZE TEXT,
    BD_ORIUNIT TEXT,
    BD_OriCode TEXT,
    BD_ACode TEXT,
    BD_EstimateGJ TEXT,
    BD_MsPrice NUMERIC,
    BD_LsPrice NUMERIC,
    BD_EsPrice NUMERIC,
    BD_TsPrice NUMERIC,
    BD_Memo TEXT,
    BD_QTYMODIFIED TEXT,
    BD_ITEMMODIFIED TEXT,
    PRIMARY KEY (BP_Cd, BD_DetailCd)
);

-- Lines newly registered in the bid.
CREATE TABLE BID_DETAILNEWREG (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_PCd TEXT,
    BD_Level INTEGER,
    BD_Class TEXT,
    BD_Kind TEXT,
    ED_NUM TEXT,
    BD_Name TEXT,
    BD_Size TEXT,
    BD_Unit TEXT,
    BD_Qty NUMERIC,
    BD_ORIQTY NUMERIC,
    BD_ORINAME TEXT,
    BD_ORISIZE TEXT,
    BD_ORIUNIT TEXT,
    BD_MPrice NUMERIC,
    BD_LPrice NUMERIC,
    BD_EPrice NUMERIC,
    BD_TPrice NUMERIC,
    BD_MCost NUMERIC,
    BD_LCost NUMERIC,
    BD_ECost NUMERIC,
    BD_TCost NUMERIC,
    BD_EstimateGJ TEXT,
    BD_Memo TEXT,
    BD_ORDERNO INTEGER,
    BD_NPERMITTYPE INTEGER,
    BD_QTYMODIFIED TEXT,
    BD_ITEMMODIFIED TEXT,
    PRIMARY KEY (BP_Cd, BD_DetailCd)
);

-- Added lines (separate or added work).
CREATE TABLE BID_DETAILADD (
    BP_Cd TEXT NOT NULL,
    BDA_DetailCd INTEGER NOT NULL,
    BDA_Name TEXT,
    BDA_Size TEXT,
    BDA_Unit TEXT,
    BDA_Qty NUMERIC,
    BDA_MPrice NUMERIC,
    BDA_LPrice NUMERIC,
    BDA_EPrice NUMERIC,
    BDA_TPrice NUMERIC,
    BDA_MCost NUMERIC,
    BDA_LCost NUMERIC,
    BDA_ECost NUMERIC,
    BDA_TCost NUMERIC,
    BDA_ESTMATEGJ TEXT,
    PRIMARY KEY (BP_Cd, BDA_DetailCd)
);

-- Quantity increases per item (negative for a decrease).
CREATE TABLE Bid_DETAILAddqty (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_ADDQTY NUMERIC,
    BD_REASON TEXT
);
CREATE INDEX Bid_DETAILAddqty_Key ON Bid_DETAILAddqty (BP_Cd, BD_DetailCd);

-- Quantities taken from imported workbooks.
CREATE TABLE BID_EXIMPORT (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_XLSQTY NUMERIC,
    BD_QTYMODIFIED TEXT,
    PRIMARY KEY (BP_Cd, BD_DetailCd)
);

-- Extra values per item; the value is a number kept as text.
CREATE TABLE BID_DETAIL_INFO (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BDI_KIND TEXT NOT NULL,
    BDI_VALUE TEXT,
    PRIMARY KEY (BP_Cd, BD_DetailCd, BDI_KIND)
);

-- Review trades and their reference amounts.
CREATE TABLE Bid_EstimateInfo (
    BE_EstimateGJ TEXT PRIMARY KEY,
    BE_MSCOST NUMERIC,
    BE_LSCOST NUMERIC,
    BE_ESCOST NUMERIC,
    BE_TSCOST NUMERIC,
    BE_PERMITQTY INTEGER
);

-- Sundry lines of the cost statement.
CREATE TABLE BID_SUNDRYINFO (
    SE_LEVEL INTEGER,
    SE_DES TEXT,
    SE_TCOST NUMERIC,
    SE_JRate NUMERIC,
    SE_ORIFORM TEXT,
    SE_STCOST TEXT
);

-- Row numbers 1 to 3 that multiply one row into the three direct cost lines.
CREATE TABLE MJ_Loop (
    ML_NUM INTEGER PRIMARY KEY
);

-- Common code lists.
CREATE TABLE BID_COMCODE (
    BC_CODEGUBUN TEXT NOT NULL,
    BC_CODE TEXT NOT NULL,
    BC_NAME1 TEXT,
    BC_NAME2 TEXT,
    PRIMARY KEY (BC_CODEGUBUN, BC_CODE)
);

-- Catalogue of reference unit prices.
CREATE TABLE ACODE (
    A_NO INTEGER PRIMARY KEY,
    A_PART TEXT,
    A_CODE TEXT,
    A_DES TEXT,
    A_SIZE TEXT,
    A_UNIT TEXT,
    A_MEMO TEXT,
    A_MCOST NUMERIC,
    A_LCOST NUMERIC,
    A_ECOST NUMERIC,
    A_TCOST NUMERIC
);

-- Reason papers.
CREATE TABLE Bid_ReasonPaper (
    BR_No INTEGER PRIMARY KEY,
    BP_Cd TEXT,
    BD_DetailCd TEXT,
    BR_Title TEXT,
    BR_Reason1 TEXT,
    BR_Reason2 TEXT,
    BR_Reason3 TEXT,
    BR_Reason4 TEXT,
    BR_Reason5 TEXT,
    BR_Reason6 TEXT,
    BR_EstimateGJ TEXT,
    BR_REASONNO TEXT
);

-- Catalogue of reason titles: item 0 names the group, items 1 to 6 its headings.
CREATE TABLE BID_REASON (
    BR_REASONID TEXT NOT NULL,
    BR_ITEMID INTEGER NOT NULL,
    BR_ORDER INTEGER,
    BR_TITLE TEXT,
    PRIMARY KEY (BR_REASONID, BR_ITEMID)
);

-- Unit-price breakdowns of reason papers.
CREATE TABLE Bid_DanGa (
    BDG_CD INTEGER PRIMARY KEY,
    BR_No INTEGER,
    BDG_No NUMERIC,
    BDG_Detail TEXT,
    BDG_MCost NUMERIC,
    BDG_LCost NUMERIC,
    BDG_ECost NUMERIC,
    BDG_TCost NUMERIC,
    BDG_BPNo TEXT
);

-- Proof documents: a JPEG as bytes, or a GIF as Base64 text.
CREATE TABLE Bid_Proof (
    BP_No INTEGER PRIMARY KEY,
    BP_ProofName TEXT,
    BP_ImageType TEXT,
    BP_Image BLOB,
    BP_ImageGIF TEXT,
    BP_Memo TEXT
);

-- Reason paper to proof.
CREATE TABLE BID_PROOFCON (
    BR_No INTEGER NOT NULL,
    BP_No INTEGER NOT NULL,
    PRIMARY KEY (BR_No, BP_No)
);

-- List of proof documents of reason papers.
CREATE TABLE BID_PROOF_INFO (
    BP_NO INTEGER PRIMARY KEY,
    BP_PROOFNAME TEXT,
    BP_IMAGETYPE TEXT,
    BP_MEMO TEXT,
    BP_SIZE TEXT,
    BP_REGDATE TEXT,
    BP_CONTENT TEXT,
    BP_DESIGNVALUE TEXT,
    BP_BIDVALUE TEXT,
    BP_SOURCE TEXT
);

-- Proof documents of quantity changes.
CREATE TABLE Bid_QtyProof (
    BQP_No INTEGER PRIMARY KEY,
    BQP_ProofName TEXT,
    BQP_FILEEXT TEXT,
    BQP_Memo TEXT
);

-- List of proof documents of quantity changes.
CREATE TABLE BID_QTYPROOF_INFO (
    BQP_NO INTEGER PRIMARY KEY,
    BQP_PROOFNAME TEXT,
    BQP_IMAGETYPE TEXT,
    BQP_MEMO TEXT,
    BQP_SIZE TEXT,
    BQP_REGDATE TEXT,
    BQP_CONTENT TEXT,
    BQP_DESIGNVALUE TEXT,
    BQP_BIDVALUE TEXT,
    BQP_SOURCE TEXT
);

-- Cost-saving construction plans.
CREATE TABLE BID_CONTRACTDOC (
    BCD_NO TEXT,
    BCD_NO1 TEXT,
    BCD_NO2 TEXT,
    BCD_NAME1 TEXT,
    BCD_NAME2 TEXT,
    BCD_MEMO TEXT,
    BCD_REASON111 TEXT,
    BCD_REASON121 TEXT,
    BCD_REASON131 TEXT,
    BCD_REASON2 TEXT,
    BCD_REASON211 TEXT,
    BCD_REASON221 TEXT,
    BCD_REASON222 TEXT,
    BCD_REASON223 TEXT,
    BCD_REASON224 TEXT,
    BCD_WORKPROCESS2 TEXT,
    BRP_NO TEXT
);

-- Plans to proofs.
CREATE TABLE BID_CONTRACTPROOFCON (
    BCD_NO TEXT,
    BPF_NO TEXT,
    BRP_NO TEXT
);

-- Headings of the plan documents; the first character of the id selects the list.
CREATE TABLE BID_CDTITLE (
    BC_CDID TEXT PRIMARY KEY,
    BC_TITLE TEXT
);

-- Subcontract prices per item. Written with text parameters; the affinity keeps them numbers.
CREATE TABLE BID_SUBCONTRACT (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_QTY NUMERIC,
    BD_SUBMPRICE NUMERIC,
    BD_SUBLPRICE NUMERIC,
    BD_SUBEPRICE NUMERIC,
    BD_SUBTPRICE NUMERIC,
    BD_SUBMCOST NUMERIC,
    BD_SUBLCOST NUMERIC,
    BD_SUBECOST NUMERIC,
    BD_SUBTCOST NUMERIC
);
CREATE INDEX BID_SUBCONTRACT_Key ON BID_SUBCONTRACT (BP_Cd, BD_DetailCd);

-- Subcontract industries.
CREATE TABLE BID_INDUSTRY (
    BD_INDUSTRYCODE TEXT PRIMARY KEY,
    BD_INDUSTRYNAME TEXT,
    BD_WEIGHTORDER INTEGER
);

-- Items assigned to subcontract industries.
CREATE TABLE BID_INDUSTRYDETAIL (
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_INDUSTRYCODE TEXT,
    BD_INDUSTRYNAME TEXT,
    BD_WEIGHTORDER INTEGER,
    PRIMARY KEY (BP_Cd, BD_DetailCd)
);

-- Subcontract prices per industry and item.
CREATE TABLE BID_INDUSTRYPARTSPEC (
    BD_INDUSTRYCODE TEXT NOT NULL,
    BP_Cd TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BD_QTY NUMERIC,
    BD_SUBMPRICE NUMERIC,
    BD_SUBLPRICE NUMERIC,
    BD_SUBEPRICE NUMERIC,
    BD_SUBTPRICE NUMERIC,
    BD_SUBMCOST NUMERIC,
    BD_SUBLCOST NUMERIC,
    BD_SUBECOST NUMERIC,
    BD_SUBTCOST NUMERIC
);
CREATE INDEX BID_INDUSTRYPARTSPEC_Key ON BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, BD_DetailCd);

-- Investment amounts per subcontract industry; BD_INVESTCOST is their sum.
CREATE TABLE BID_INDUSTRYINVERST (
    BD_INDUSTRYCODE TEXT PRIMARY KEY,
    BD_INVMCOST NUMERIC,
    BD_INVLCOST NUMERIC,
    BD_INVECOST NUMERIC,
    BD_INVESTCOST NUMERIC
);

-- Cost lines per subcontract industry.
CREATE TABLE BID_COSTACOUNT (
    BD_INDUSTRYCODE TEXT NOT NULL,
    BD_DetailCd TEXT NOT NULL,
    BC_SURCOST NUMERIC,
    BC_TCOST NUMERIC,
    BC_SUBTCOST NUMERIC,
    BD_QTY NUMERIC,
    BD_SUBTCOST NUMERIC,
    PRIMARY KEY (BD_INDUSTRYCODE, BD_DetailCd)
);

-- The bidder's construction records.
CREATE TABLE BID_CONSTRUCTION (
    BC_SEQ INTEGER PRIMARY KEY,
    BC_CODE1 TEXT,
    BC_CODE2 TEXT,
    BC_CODE3 TEXT,
    BC_CONSTNAME TEXT,
    BC_GUBUN TEXT,
    BC_RATE NUMERIC,
    BC_TCOST NUMERIC,
    BC_CONRESULT NUMERIC,
    BC_LEN NUMERIC,
    BC_DATE TEXT
);

-- The bidder's construction staff.
CREATE TABLE BID_PERSON (
    BP_SEQ INTEGER PRIMARY KEY,
    BP_CODE1 TEXT,
    BP_CODE2 TEXT,
    BP_CODE3 TEXT,
    BP_CONSTNAME TEXT,
    BP_NAME TEXT,
    BP_GRADE INTEGER,
    BP_POSITION INTEGER,
    BP_YEAR INTEGER
);

-- The bidder's sales records; BC_SEQ counts within BC_TITLE.
CREATE TABLE BID_SALES (
    BC_TITLE INTEGER NOT NULL,
    BC_SEQ INTEGER NOT NULL,
    BC_CODE1 TEXT,
    BC_CODE2 TEXT,
    BC_CODE3 TEXT,
    BC_CONSTNAME TEXT,
    BC_GUBUN TEXT,
    BC_TCOST NUMERIC,
    BC_RATE NUMERIC,
    BC_DATE TEXT,
    PRIMARY KEY (BC_TITLE, BC_SEQ)
);

-- Company registration number of the bid, at most one row.
CREATE TABLE BID_CORPORATENUM (
    BI_commitID INTEGER,
    BI_commitCoRegNo TEXT
);
