^XA
^MCY^PMN
^PW812^MTT
^MNY
Arglabel 508 30
exit
KI;0
KIL1,0
~JSA^MMC
^JZY
^LH0,0^LRN
^XZ
^XA
^FT40,90
^CI0
^A0N,60,60^FDSetup^FS
^PQ1,1,1,Y
^XZ
