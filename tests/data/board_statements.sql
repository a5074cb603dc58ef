-- Visits of 2026-03-02 whose tiles the one-statement board must draw exactly as the per-visit
-- queries do: duplicate, blank and odd tickets, rows of other dates, rows with a time of day,
-- visits served in full, a visit whose rows are stored apart from each other.
insert into LISTE_TIRVO values (201, '02/03/2026020', '20', 'Haddad', 'Naïma', '2026-03-02', null, 'F', null, 255, 'NFS', 12695295);
insert into LISTE_TIRVO values (202, '02/03/2026021', '20', 'Moreau', 'Loïc', '2026-03-02', null, 'M', '', 65280, 'CRP', 16436871);
insert into LISTE_TIRVO values (203, '02/03/2026022', ' ', 'Saïdi', null, '2026-03-02', null, 'F', null, null, 'TSH', null);
insert into LISTE_TIRVO values (204, '02/03/2026023', '-5', 'Noël', 'André', '2026-03-02', null, 'M', null, 128, 'ECBU', 16436871);
insert into LISTE_TIRVO values (205, '02/03/2026024', 'abc', null, null, '2026-03-02', null, null, null, 0, 'COAG', 0);
insert into LISTE_TIRVO values (206, '02/03/2026020', '20', 'Haddad', 'Naïma', '2026-02-27', null, 'F', null, 4210752, 'GROUPE', 12695295);
insert into LISTE_TIRVO values (207, '02/03/2026025', '25', 'Tahiri', 'Mehdi', '2026-03-02', null, 'M', 'True', 255, 'NFS', 16436871);
insert into LISTE_TIRVO values (208, '02/03/2026025', '25', 'Tahiri', 'Mehdi', '2026-03-02', null, 'M', 'True', 65280, 'SÉRO', 16436871);
insert into LISTE_TIRVO values (209, '02/03/2026026', '26', 'Dupré', 'Zoé', '2026-03-02 09:15', null, 'F', 'True', 255, 'HÉMATO', 12695295);
insert into LISTE_TIRVO values (210, '02/03/2026026', '26', 'Dupré', 'Zoé', '2026-03-02', null, 'F', null, 8421504, 'GLYCÉMIE', 12695295);
insert into LISTE_TIRVO values (211, '02/03/2026021', '20', 'Moreau', 'Loïc', '2026-03-02', null, 'M', '', 16711680, 'TSH', 16436871);
insert into LISTE_TIRVO values (212, '02/03/2026020', '20', 'Haddad', 'Naïma', '2026-03-02', null, 'F', null, 33023, 'HÉMATO', 12695295);
insert into LISTE_TIRVO values (213, '02/03/2026027', '99999999999', 'Benchérif', 'Rachid', '2026-03-02', null, 'M', 'False', 255, 'NFS', 16436871);
insert into LISTE_TIRVO values (214, '02/03/2026027', '99999999999', 'Benchérif', 'Rachid', '2026-03-02', null, 'M', null, 255, '', 16436871);
insert into LISTE_TIRVO values (215, '02/03/2026028', '28', 'Ménard', 'Chloé', '2026-03-02', null, 'F', 'True', 255, 'NFS', 12695295);
insert into LISTE_TIRVO values (216, '02/03/2026028', '28', 'Ménard', 'Chloé', '2026-03-01', null, 'F', 'True', 65280, 'CRP', 12695295);
