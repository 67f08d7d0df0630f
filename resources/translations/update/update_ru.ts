<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Downloader</name>
    <message>
        <source>Updater</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>Downloading updates</source>
        <translation>Загрузка обновлений</translation>
    </message>
    <message>
        <source>Time remaining: 0 minutes</source>
        <translation>Осталось: 0 минут</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message numerus="yes">
        <source>%Ln bytes</source>
        <translation>
            <numerusform>%Ln байт</numerusform>
            <numerusform>%Ln байта</numerusform>
            <numerusform>%Ln байт</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message numerus="yes">
        <source>about %Ln hours</source>
        <translation>
            <numerusform>около %Ln часа</numerusform>
            <numerusform>около %Ln часов</numerusform>
            <numerusform>около %Ln часов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln minutes</source>
        <translation>
            <numerusform>%Ln минута</numerusform>
            <numerusform>%Ln минуты</numerusform>
            <numerusform>%Ln минут</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds</source>
        <translation>
            <numerusform>%Ln секунда</numerusform>
            <numerusform>%Ln секунды</numerusform>
            <numerusform>%Ln секунд</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>Time remaining: %1</source>
        <translation>Осталось: %1</translation>
    </message>
    <message>
        <source>Downloading Updates...</source>
        <translation>Загрузка обновлений...</translation>
    </message>
    <message>
        <source>Time Remaining: Unknown</source>
        <translation>Осталось: неизвестно</translation>
    </message>
    <message>
        <source>Downloading updates (%1 of %2)</source>
        <translation>Загрузка обновлений (%1 из %2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Cannot execute downloaded package!</source>
        <translation>Не удаётся запустить загруженный пакет!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Download complete!</source>
        <translation>Загрузка завершена!</translation>
    </message>
    <message>
        <source>The installer will open separately...</source>
        <translation>Программа установки откроется отдельно...</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>Для установки обновления может потребоваться закрыть приложение. Это обязательное обновление: выход сейчас закроет приложение</translation>
    </message>
    <message>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>Для установки обновления может потребоваться закрыть приложение.</translation>
    </message>
    <message>
        <source>Click &quot;%1&quot; to begin installing the update</source>
        <translation>Нажмите «%1», чтобы начать установку обновления</translation>
    </message>
    <message>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>Нажмите кнопку «Открыть», чтобы применить обновление</translation>
    </message>
    <message>
        <source>Cannot find downloaded update!</source>
        <translation>Загруженное обновление не найдено!</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>Отменить загрузку? Это обязательное обновление: выход сейчас закроет приложение</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the download?</source>
        <translation>Отменить загрузку?</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Version %1 of %2 has been released!</source>
        <translation>Вышла версия %1 программы %2!</translation>
    </message>
    <message>
        <source>Would you like to download the update now? This is a mandatory update, exiting now will close the application.</source>
        <translation>Загрузить обновление сейчас? Это обязательное обновление: выход сейчас закроет приложение.</translation>
    </message>
    <message>
        <source>Would you like to download the update now?</source>
        <translation>Загрузить обновление сейчас?</translation>
    </message>
    <message>
        <source>Congratulations! You are running the latest version of %1</source>
        <translation>Поздравляем! У вас последняя версия %1</translation>
    </message>
    <message>
        <source>No updates are available for the moment</source>
        <translation>Обновлений пока нет</translation>
    </message>
</context>
</TS>
