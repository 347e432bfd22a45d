// The peer of quillark-bench-setinfo for `mutool run`: set /Title and /Author of each input's
// information dictionary (adding one when there is none) and save a new file into OUTDIR.
//   mutool run pdf_setinfo.js TITLE AUTHOR OUTDIR IN.pdf...
var title = scriptArgs[0], author = scriptArgs[1], outdir = scriptArgs[2];
for (var i = 3; i < scriptArgs.length; ++i) {
    var path = scriptArgs[i];
    var doc = new PDFDocument(path);
    var trailer = doc.getTrailer();
    var info = trailer.get("Info");
    if (!info || info.isNull()) {
        info = doc.addObject(doc.newDictionary());
        trailer.put("Info", info);
    }
    info.put("Title", doc.newString(title));
    info.put("Author", doc.newString(author));
    doc.save(outdir + "/" + path.replace(/^.*\//, ""), "");
}
