<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Применить параметры преобразования</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>пикс.</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>Не удалось экспортировать файл.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>Из этой последовательности можно показать только обложку.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Папка:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Параметр:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Экспорт текущего кадра</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Экспорт всех кадров</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Экспорт анимации</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Формат:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Качество:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Задержка:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Применить параметры преобразования</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Выбранная папка не существует.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Нет прав на запись в выбранную папку.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>Экспорт заменил бы файл, из которого он создаётся. Выберите другое имя или папку.</translation>
    </message>
</context>
</TS>
