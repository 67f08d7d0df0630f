<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>IQEditingFrame</name>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Aplicar configuración de conversión</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>IDS_PIX</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Failed to export file.</source>
        <translation>No se pudo exportar el archivo.</translation>
    </message>
    <message>
        <source>IDS_ONLY_COVER_SHOWN</source>
        <translation>De esta secuencia solo se puede mostrar la imagen de portada.</translation>
    </message>
</context>
<context>
    <name>IQExportDialog</name>
    <message>
        <source>IDS_EXPORT</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>IDS_OUTPUT</source>
        <translation>Salida:</translation>
    </message>
    <message>
        <source>IDS_SELECT</source>
        <translation>Seleccionar</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>IDS_OPTION</source>
        <translation>Opción:</translation>
    </message>
    <message>
        <source>IDS_EXPORT_CURRENT_FRAME</source>
        <translation>Exportar fotograma actual</translation>
    </message>
    <message>
        <source>IDS_EXPORT_ALL_FRAME</source>
        <translation>Exportar todos los fotogramas</translation>
    </message>
    <message>
        <source>IDS_EXPORT_AS_ANIMATION</source>
        <translation>Exportar animación</translation>
    </message>
    <message>
        <source>IDS_FORMAT</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>IDS_QUALITY</source>
        <translation>Calidad:</translation>
    </message>
    <message>
        <source>IDS_DURATION</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>IDS_APPLY_SETTINGS</source>
        <translation>Aplicar configuración de conversión</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_EXIST</source>
        <translation>La carpeta seleccionada no existe.</translation>
    </message>
    <message>
        <source>IDS_DIRECTORY_NOT_WRITEABLE</source>
        <translation>No tiene permisos de escritura en la carpeta seleccionada.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_REPLACES_SOURCE</source>
        <translation>La exportación reemplazaría el archivo a partir del cual se crea. Elija otro nombre u otra carpeta.</translation>
    </message>
</context>
</TS>
