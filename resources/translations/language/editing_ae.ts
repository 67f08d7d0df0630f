<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_AE">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>تطبيق إعدادات التحويل</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>تصدير</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>بكسل</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>فشل تصدير الملف.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>لا يمكن عرض سوى صورة الغلاف لهذا التسلسل.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>تصدير</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>الإخراج:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>تحديد</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>الاسم:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>الخيار:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>تصدير الإطار الحالي</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>تصدير كل الإطارات</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>تصدير كرسوم متحركة</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>الصيغة:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>الجودة:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>المدة:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>تطبيق إعدادات التحويل</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>المجلد المحدد غير موجود.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>لا تملك صلاحية الكتابة في المجلد الذي حددته.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>سيؤدي التصدير إلى استبدال الملف الذي يُصدَّر منه. اختر اسمًا أو مجلدًا آخر.</translation>
    </message>
</context>
</TS>
