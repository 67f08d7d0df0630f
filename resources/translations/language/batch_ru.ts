<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>IQImageBrowserFrame</name>
    <message>
        <source>IDS_ADD_PHOTOS</source>
        <translation>Добавить фото</translation>
    </message>
    <message>
        <source>IDS_REMOVE_PHOTOS</source>
        <translation>Удалить фото</translation>
    </message>
    <message>
        <source>IDS_START_CONVERT</source>
        <translation>Начать конвертацию</translation>
    </message>
    <message>
        <source>IDS_CONVERT_SELECT</source>
        <translation>Конвертировать выбранные фото</translation>
    </message>
    <message>
        <source>IDS_CONVERT_ALL</source>
        <translation>Конвертировать все фото</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Конвертировать</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FAILED</source>
        <translation>Не удалось конвертировать эти фото:</translation>
    </message>
    <message numerus="yes">
        <source>IDS_CONVERT_FAILED_MORE</source>
        <translation>
            <numerusform>и ещё %Ln</numerusform>
            <numerusform>и ещё %Ln</numerusform>
            <numerusform>и ещё %Ln</numerusform>
        </translation>
    </message>
    <message>
        <source>IDS_CONVERT_ONLY_COVER</source>
        <translation>удалось преобразовать только обложку</translation>
    </message>
    <message>
        <source>IDS_CONVERT_FRAME_UNREADABLE</source>
        <translation>не удалось прочитать кадр</translation>
    </message>
</context>
<context>
    <name>IQBatchDialog</name>
    <message>
        <source>IDS_BATCH</source>
        <translation>Пакетная обработка</translation>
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
        <source>IDS_OVERWRITE</source>
        <translation>Перезаписывать существующие файлы</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>IDS_CONVERT</source>
        <translation>Конвертировать</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>Выбранная папка не существует.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>Нет прав на запись в выбранную папку.</translation>
    </message>
</context>
<context>
    <name>IQBatchOptionFrame</name>
    <message>
        <source>IDS_RESIZE</source>
        <translation>Изменение размера</translation>
    </message>
    <message>
        <source>IDS_RENAME</source>
        <translation>Переименование</translation>
    </message>
    <message>
        <source>IDS_ROTATE</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>IDS_BORDER</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>IDS_TEXT_STAMP</source>
        <translation>Текстовый водяной знак</translation>
    </message>
    <message>
        <source>IDS_IMAGE_STAMP</source>
        <translation>Графический водяной знак</translation>
    </message>
</context>
</TS>
