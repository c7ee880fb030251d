/*
 * Holds the table of curriculum examples and hands it out as one shared, read-only list. Each
 * entry pairs a cause entity with an effect entity, names the formula that links them and carries
 * the pupils' text in Greek, English, French and Portuguese. The list is built on the first
 * request and kept from then on, so callers work on the same data. The entries hold plain values:
 * entity files and formulas are matched against the palettes only when a model is generated, so a
 * misspelt name compiles without complaint.
 */
#include "unit_examples.h"

namespace tessary {
namespace {

// The four labels are shared by all examples, so a change here alters every theme document. Each
// ends with its colon because the writer adds just a space and the note after it; the French one
// also has a space before the colon. They are initialised at program start, so the table must not
// be requested from another file's static initialiser, where they could still be empty.
const QString el_note = QString::fromUtf8("Σημείωση για τον εκπαιδευτικό:");
const QString en_note = QStringLiteral("Teacher's note:");
const QString fr_note = QString::fromUtf8("Note pour l'enseignant :");
const QString pt_note = QString::fromUtf8("Nota para o professor:");

// Decodes the bytes of a literal as UTF-8 at run time, so this source must be stored and compiled
// as UTF-8 for the accents and Greek letters to survive. The parentheses matter: u("x") calls this
// function, while u"x" would be a char16_t literal. Adjacent literals are joined before the call,
// so a text wrapped over several lines arrives as one string, and the space between two words has
// to stand inside one of the pieces.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Fills the table by position, not by field name: unit folder, model name, cause, effect, formula,
// then the themes. Cause and effect have the same shape (library, entity file, starting value), so
// swapping them compiles and silently reverses the relation. Each theme is title, text to explore,
// questions, label and note, and the themes appear in the document in the order given here.
// Questions carry no bullet, since the document writer puts one in front. Unit and name together
// form the file path, so that pair must be unique or the later example overwrites the earlier one.
std::vector<UnitExample> make_examples()
{
    std::vector<UnitExample> examples;

    // The first question rests on the proportional formula: with a = 2, raising the power from 10
    // to 20 takes y from 20 to 40. The formula by itself has no ceiling, for x = 60 would give
    // 120, which is why the second question and the note bring up boiling at 100 °C. Replacing the
    // formula means rewriting both in four languages. The double brace after the formula opens the
    // list of themes and then the first theme.
    examples.push_back(
        {QStringLiteral("heat"), QStringLiteral("burner"), {QStringLiteral("Heat"), QStringLiteral("Burner.mof"), 0},
            {QStringLiteral("Heat"), QStringLiteral("Thermometer.mof"), 20}, QStringLiteral("y=a*x"),
            {{u("Ο καυστήρας ζεσταίνει το νερό"),
                 u("Ένας καυστήρας ζεσταίνει ένα δοχείο με νερό. Πατήστε το κουμπί της εκτέλεσης και παρακολουθήστε "
                   "το θερμόμετρο όσο αυξάνεται η ισχύς του καυστήρα."),
                 {u("Τι συμβαίνει στη θερμοκρασία όταν η ισχύς διπλασιάζεται;"),
                     u("Μπορεί η θερμοκρασία του νερού να ξεπεράσει τους 100 °C; Γιατί;")},
                 el_note,
                 u("Οι μαθητές βλέπουν τη θερμοκρασία να ανεβαίνει με την ισχύ. Συζητήστε ότι το μοντέλο είναι "
                   "απλοποιημένο: στην πραγματικότητα το νερό βράζει στους 100 °C.")},
                {QStringLiteral("The burner heats the water"),
                    QStringLiteral("A burner heats a pan of water. Press run and watch the thermometer while the "
                                   "burner's power goes up."),
                    {QStringLiteral("What happens to the temperature when the power doubles?"),
                        QStringLiteral("Can the water become hotter than 100 °C? Why?")},
                    en_note,
                    QStringLiteral("Pupils see the temperature rise with the power. Discuss that the model is "
                                   "simplified: real water boils at 100 °C.")},
                {u("Le brûleur chauffe l'eau"),
                    u("Un brûleur chauffe une casserole d'eau. Lancez la simulation et observez le thermomètre "
                      "pendant que la puissance du brûleur augmente."),
                    {u("Que devient la température quand la puissance double ?"),
                        u("L'eau peut-elle dépasser 100 °C ? Pourquoi ?")},
                    fr_note,
                    u("Les élèves voient la température monter avec la puissance. Discutez des limites du modèle : "
                      "l'eau bout à 100 °C.")},
                {u("O queimador aquece a água"),
                    u("Um queimador aquece uma panela com água. Carregue em executar e observe o termómetro enquanto "
                      "a potência do queimador aumenta."),
                    {u("O que acontece à temperatura quando a potência duplica?"),
                        u("A água pode ficar mais quente do que 100 °C? Porquê?")},
                    pt_note,
                    u("Os alunos veem a temperatura subir com a potência. Discuta que o modelo é simplificado: a "
                      "água ferve a 100 °C.")}}});

    // Lands in the same heat folder as the burner, as sunny_house.mdl and sunny_house.prb. The
    // notes name the square-root relation in all four languages, so formula and notes must change
    // together. The effect they describe shows in numbers with a = 3: x = 1 gives 3, x = 4 gives 6
    // and x = 9 gives 9, so the same gain of 3 first costs one unit of radiation, then three, then
    // five.
    examples.push_back({QStringLiteral("heat"), QStringLiteral("sunny_house"),
        {QStringLiteral("Heat"), QStringLiteral("Sun.mof"), 0},
        {QStringLiteral("Heat"), QStringLiteral("House.mof"), 10}, QStringLiteral("y=a*sqrt(x)"),
        {{u("Ο ήλιος ζεσταίνει το σπίτι"),
             u("Ο ήλιος λάμπει πάνω σε ένα σπίτι. Εξερευνήστε πώς η ηλιακή ακτινοβολία αλλάζει τη θερμοκρασία "
               "μέσα στο σπίτι."),
             {u("Ανεβαίνει η θερμοκρασία το ίδιο γρήγορα σε ασθενή και σε δυνατή ακτινοβολία;"),
                 u("Πώς θα άλλαζε το γράφημα με καλύτερη μόνωση;")},
             el_note, u("Η σχέση ρίζας δείχνει ότι κάθε επιπλέον μονάδα ακτινοβολίας ζεσταίνει λιγότερο το σπίτι.")},
            {QStringLiteral("The sun warms the house"),
                QStringLiteral("The sun shines on a house. Explore how the sun's radiation changes the "
                               "temperature inside."),
                {QStringLiteral("Does the temperature rise as fast in weak sunlight as in strong sunlight?"),
                    QStringLiteral("How would the graph change with better insulation?")},
                en_note,
                QStringLiteral("The square-root relation shows that each extra unit of radiation warms the house "
                               "less.")},
            {u("Le soleil réchauffe la maison"),
                u("Le soleil brille sur une maison. Explorez comment le rayonnement solaire change la température "
                  "à l'intérieur."),
                {u("La température monte-t-elle aussi vite sous un soleil faible que sous un soleil fort ?"),
                    u("Comment le graphique changerait-il avec une meilleure isolation ?")},
                fr_note,
                u("La relation en racine carrée montre que chaque unité de rayonnement en plus réchauffe moins "
                  "la maison.")},
            {u("O sol aquece a casa"),
                u("O sol brilha sobre uma casa. Explore como a radiação solar muda a temperatura no interior."),
                {u("A temperatura sobe tão depressa com sol fraco como com sol forte?"),
                    u("Como mudaria o gráfico com um melhor isolamento?")},
                pt_note,
                u("A relação de raiz quadrada mostra que cada unidade extra de radiação aquece menos a casa.")}}});

    // Both entities start at 0, which agrees with the formula, since x = 0 gives y = 0 for any
    // constant. As the relation is a straight line, running the battery down lowers the power
    // evenly: with a = 0.5, a charge falling from 100 to 80 takes y from 50 to 40, and a fall from
    // 20 to 0 takes off the same 10. That is the pattern behind the second question.
    examples.push_back({QStringLiteral("electricity"), QStringLiteral("battery_and_bulb"),
        {QStringLiteral("Electricity"), QStringLiteral("Battery.mof"), 0},
        {QStringLiteral("Electricity"), QStringLiteral("Bulb.mof"), 0}, QStringLiteral("y=a*x"),
        {{u("Η μπαταρία ανάβει τη λάμπα"),
             u("Μια μπαταρία τροφοδοτεί μια λάμπα. Εξερευνήστε πώς το φορτίο της μπαταρίας αλλάζει την ισχύ και "
               "τη φωτεινότητα της λάμπας."),
             {u("Πότε η λάμπα είναι σβηστή, αμυδρή ή φωτεινή;"), u("Τι θα συμβεί στη λάμπα όσο η μπαταρία αδειάζει;")},
             el_note,
             u("Η εικόνα της λάμπας ακολουθεί την ισχύ. Ζητήστε από τους μαθητές να προβλέψουν πριν τρέξουν το "
               "μοντέλο.")},
            {QStringLiteral("The battery lights the bulb"),
                QStringLiteral("A battery feeds a bulb. Explore how the battery's charge changes the bulb's power "
                               "and how bright it is."),
                {QStringLiteral("When is the bulb dark, dim or bright?"),
                    QStringLiteral("What will happen to the bulb as the battery runs down?")},
                en_note,
                QStringLiteral("The bulb's picture follows its power. Ask pupils to predict before they run the "
                               "model.")},
            {u("La pile allume l'ampoule"),
                u("Une pile alimente une ampoule. Explorez comment la charge de la pile change la puissance de "
                  "l'ampoule et sa luminosité."),
                {u("Quand l'ampoule est-elle éteinte, faible ou brillante ?"),
                    u("Que deviendra l'ampoule quand la pile se videra ?")},
                fr_note,
                u("L'image de l'ampoule suit sa puissance. Demandez aux élèves de prévoir avant de lancer le "
                  "modèle.")},
            {u("A pilha acende a lâmpada"),
                u("Uma pilha alimenta uma lâmpada. Explore como a carga da pilha muda a potência da lâmpada e o "
                  "seu brilho."),
                {u("Quando é que a lâmpada está apagada, fraca ou brilhante?"),
                    u("O que acontecerá à lâmpada quando a pilha se descarregar?")},
                pt_note,
                u("A imagem da lâmpada segue a sua potência. Peça aos alunos que prevejam antes de executar o "
                  "modelo.")}}});

    // The square has to be written as ^2, because the formula is compared as text; y=a*x*x means
    // the same but would not be found. With a = 2, currents of 1, 2 and 3 give 2, 8 and 18, so the
    // steps grow from 6 to 10. This is the steepening curve the notes ask pupils to compare with a
    // proportional relation, and the reason the first question can be answered with no.
    examples.push_back({QStringLiteral("electricity"), QStringLiteral("current_and_motor"),
        {QStringLiteral("Electricity"), QStringLiteral("Current.mof"), 0},
        {QStringLiteral("Electricity"), QStringLiteral("Motor.mof"), 0}, QStringLiteral("y=a*x^2"),
        {{u("Το ρεύμα γυρίζει τον κινητήρα"),
             u("Ένα ηλεκτρικό ρεύμα περνά από έναν κινητήρα. Εξερευνήστε πώς η ένταση του ρεύματος αλλάζει την "
               "ταχύτητα του άξονα."),
             {u("Η ταχύτητα αυξάνεται ομοιόμορφα με το ρεύμα;"),
                 u("Σε ποια ένταση ο κινητήρας φτάνει τη μέγιστη ταχύτητα;")},
             el_note,
             u("Η σχέση τετραγώνου κάνει την καμπύλη να ανεβαίνει όλο και πιο απότομα· συγκρίνετε με μια "
               "αναλογική σχέση.")},
            {QStringLiteral("The current turns the motor"),
                QStringLiteral("An electric current flows through a motor. Explore how the current changes the "
                               "speed of the axle."),
                {QStringLiteral("Does the speed grow evenly with the current?"),
                    QStringLiteral("At what current does the motor reach its top speed?")},
                en_note,
                QStringLiteral("The square relation makes the curve climb ever more steeply; compare it with a "
                               "proportional relation.")},
            {u("Le courant fait tourner le moteur"),
                u("Un courant électrique traverse un moteur. Explorez comment l'intensité change la vitesse de "
                  "l'axe."),
                {u("La vitesse augmente-t-elle régulièrement avec le courant ?"),
                    u("À quelle intensité le moteur atteint-il sa vitesse maximale ?")},
                fr_note,
                u("La relation au carré fait monter la courbe de plus en plus vite ; comparez avec une relation "
                  "proportionnelle.")},
            {u("A corrente faz girar o motor"),
                u("Uma corrente elétrica passa por um motor. Explore como a intensidade muda a velocidade do "
                  "eixo."),
                {u("A velocidade aumenta de forma regular com a corrente?"),
                    u("Com que intensidade o motor atinge a velocidade máxima?")},
                pt_note,
                u("A relação quadrática faz a curva subir cada vez mais depressa; compare com uma relação "
                  "proporcional.")}}});

    // The plant starts at a height of 5 rather than 0, while the cause starts at 0. With the
    // square root, four times the light is needed for twice the height: for a = 2, x = 25 gives 10
    // and x = 100 gives 20. This answers the first question, on little and plentiful light, so
    // another formula would call for a new look at the texts.
    examples.push_back({QStringLiteral("plants"), QStringLiteral("light_and_growth"),
        {QStringLiteral("Plants"), QStringLiteral("Sunflower.mof"), 0},
        {QStringLiteral("Plants"), QStringLiteral("Plant.mof"), 5}, QStringLiteral("y=a*sqrt(x)"),
        {{u("Το φως και η ανάπτυξη του φυτού"),
             u("Ένα φυτό χρειάζεται φως για τη φωτοσύνθεση. Εξερευνήστε πώς το φως που δέχεται αλλάζει το ύψος "
               "του φυτού."),
             {u("Πόσο ψηλώνει το φυτό με λίγο και πόσο με πολύ φως;"), u("Γιατί τα φυτά στη σκιά μένουν μικρά;")},
             el_note,
             u("Συνδέστε το μοντέλο με τη φωτοσύνθεση: το φως δίνει την ενέργεια για την ανάπτυξη, αλλά όχι "
               "χωρίς όριο.")},
            {QStringLiteral("Light and plant growth"),
                QStringLiteral("A plant needs light for photosynthesis. Explore how the light it receives "
                               "changes the plant's height."),
                {QStringLiteral("How tall does the plant grow with little light, and with a lot?"),
                    QStringLiteral("Why do plants in the shade stay small?")},
                en_note,
                QStringLiteral("Link the model to photosynthesis: light gives the energy for growth, but not "
                               "without limit.")},
            {u("La lumière et la croissance de la plante"),
                u("Une plante a besoin de lumière pour la photosynthèse. Explorez comment la lumière reçue change "
                  "la hauteur de la plante."),
                {u("Quelle hauteur atteint la plante avec peu de lumière, et avec beaucoup ?"),
                    u("Pourquoi les plantes à l'ombre restent-elles petites ?")},
                fr_note,
                u("Reliez le modèle à la photosynthèse : la lumière donne l'énergie de la croissance, mais pas "
                  "sans limite.")},
            {u("A luz e o crescimento da planta"),
                u("Uma planta precisa de luz para a fotossíntese. Explore como a luz que recebe muda a altura da "
                  "planta."),
                {u("Que altura atinge a planta com pouca luz, e com muita?"),
                    u("Porque é que as plantas à sombra ficam pequenas?")},
                pt_note,
                u("Ligue o modelo à fotossíntese: a luz dá a energia para o crescimento, mas não sem limite.")}}});

    // The note lists the states wilted, weak and healthy in words only; nothing in this entry sets
    // the moisture at which the picture changes. If the pictures of Flower.mof or their order
    // change, these texts have to be brought into line by hand in every language. The same holds
    // for the questions about when wilting begins and what each picture shows.
    examples.push_back({QStringLiteral("plants"), QStringLiteral("watering_the_flower"),
        {QStringLiteral("Plants"), QStringLiteral("Soil.mof"), 0},
        {QStringLiteral("Plants"), QStringLiteral("Flower.mof"), 0}, QStringLiteral("y=a*x"),
        {{u("Ποτίζοντας το λουλούδι"),
             u("Ένα λουλούδι μαραίνεται όταν το χώμα είναι ξερό. Εξερευνήστε πώς η υγρασία του χώματος αλλάζει "
               "την υγεία του λουλουδιού."),
             {u("Σε ποια υγρασία το λουλούδι αρχίζει να μαραίνεται;"),
                 u("Τι δείχνει η εικόνα του λουλουδιού σε κάθε κατάσταση;")},
             el_note,
             u("Οι εικόνες ακολουθούν τις τιμές: μαραμένο, αδύναμο, υγιές. Ζητήστε από τους μαθητές να "
               "περιγράψουν κάθε αλλαγή.")},
            {QStringLiteral("Watering the flower"),
                QStringLiteral("A flower wilts when the soil is dry. Explore how the soil's moisture changes the "
                               "flower's health."),
                {QStringLiteral("At what moisture does the flower begin to wilt?"),
                    QStringLiteral("What does the flower's picture show in each state?")},
                en_note,
                QStringLiteral("The pictures follow the values: wilted, weak, healthy. Ask pupils to describe "
                               "each change.")},
            {u("Arroser la fleur"),
                u("Une fleur se fane quand la terre est sèche. Explorez comment l'humidité de la terre change la "
                  "santé de la fleur."),
                {u("À quelle humidité la fleur commence-t-elle à se faner ?"),
                    u("Que montre l'image de la fleur dans chaque état ?")},
                fr_note,
                u("Les images suivent les valeurs : fanée, faible, en bonne santé. Demandez aux élèves de décrire "
                  "chaque changement.")},
            {u("Regar a flor"),
                u("Uma flor murcha quando a terra está seca. Explore como a humidade da terra muda a saúde da "
                  "flor."),
                {u("Com que humidade a flor começa a murchar?"), u("O que mostra a imagem da flor em cada estado?")},
                pt_note,
                u("As imagens seguem os valores: murcha, fraca, saudável. Peça aos alunos que descrevam cada "
                  "mudança.")}}});

    // The foxes named in the notes are a task for the class. An entry has room for one cause and
    // one effect, and write_example places just those two and relates them once, so a longer food
    // chain needs more fields in UnitExample and further place and relate calls, not only more
    // text here. With the proportional formula, halving the grass halves y: for a = 4, x = 50
    // gives 200 and x = 25 gives 100.
    examples.push_back({QStringLiteral("animals"), QStringLiteral("grass_and_rabbits"),
        {QStringLiteral("Animals"), QStringLiteral("Grass.mof"), 0},
        {QStringLiteral("Animals"), QStringLiteral("Rabbits.mof"), 0}, QStringLiteral("y=a*x"),
        {{u("Το γρασίδι τρέφει τα κουνέλια"),
             u("Τα κουνέλια τρώνε γρασίδι. Εξερευνήστε πώς η έκταση του γρασιδιού αλλάζει τον πληθυσμό των "
               "κουνελιών."),
             {u("Τι συμβαίνει στα κουνέλια όταν το γρασίδι λιγοστεύει;"),
                 u("Ποιος άλλος οργανισμός της τροφικής αλυσίδας θα επηρεαζόταν;")},
             el_note, u("Πρώτο βήμα προς μια τροφική αλυσίδα· προσθέστε αργότερα τις αλεπούδες.")},
            {QStringLiteral("Grass feeds the rabbits"),
                QStringLiteral("Rabbits eat grass. Explore how the grass cover changes the number of rabbits."),
                {QStringLiteral("What happens to the rabbits when the grass becomes scarce?"),
                    QStringLiteral("Which other living thing of the food chain would be affected?")},
                en_note, QStringLiteral("A first step towards a food chain; add the foxes later.")},
            {u("L'herbe nourrit les lapins"),
                u("Les lapins mangent de l'herbe. Explorez comment la surface d'herbe change le nombre de "
                  "lapins."),
                {u("Que deviennent les lapins quand l'herbe se fait rare ?"),
                    u("Quel autre être vivant de la chaîne alimentaire serait touché ?")},
                fr_note, u("Un premier pas vers une chaîne alimentaire ; ajoutez les renards ensuite.")},
            {u("A erva alimenta os coelhos"),
                u("Os coelhos comem erva. Explore como a área de erva muda o número de coelhos."),
                {u("O que acontece aos coelhos quando a erva escasseia?"),
                    u("Que outro ser vivo da cadeia alimentar seria afetado?")},
                pt_note, u("Um primeiro passo para uma cadeia alimentar; acrescente as raposas depois.")}}});

    // The translated titles go into the theme document only. The title of the model itself is the
    // name given here, clouds_and_rain, whatever the language, and it also forms
    // climate/clouds_and_rain.mdl and climate/clouds_and_rain.prb. Renaming the example therefore
    // changes two file names and the model's title at once, and a run into an existing folder
    // leaves the files of the former name behind.
    examples.push_back({QStringLiteral("climate"), QStringLiteral("clouds_and_rain"),
        {QStringLiteral("Climate"), QStringLiteral("Cloud.mof"), 0},
        {QStringLiteral("Climate"), QStringLiteral("Rain.mof"), 0}, QStringLiteral("y=a*x"),
        {{u("Από το σύννεφο στη βροχή"),
             u("Ένα σύννεφο μαζεύει νερό. Εξερευνήστε πώς το νερό του σύννεφου αλλάζει το ύψος της βροχής."),
             {u("Πότε το σύννεφο αρχίζει να βρέχει;"), u("Πού βρίσκεται αυτό το βήμα στον κύκλο του νερού;")}, el_note,
             u("Χρησιμοποιήστε το μοντέλο για να συζητήσετε τον κύκλο του νερού: εξάτμιση, συμπύκνωση, "
               "βροχή.")},
            {QStringLiteral("From cloud to rain"),
                QStringLiteral("A cloud gathers water. Explore how the water in the cloud changes the rainfall."),
                {QStringLiteral("When does the cloud begin to rain?"),
                    QStringLiteral("Where is this step in the water cycle?")},
                en_note, QStringLiteral("Use the model to discuss the water cycle: evaporation, condensation, rain.")},
            {u("Du nuage à la pluie"),
                u("Un nuage accumule de l'eau. Explorez comment l'eau du nuage change la quantité de pluie."),
                {u("Quand le nuage commence-t-il à pleuvoir ?"),
                    u("Où se trouve cette étape dans le cycle de l'eau ?")},
                fr_note, u("Utilisez le modèle pour parler du cycle de l'eau : évaporation, condensation, pluie.")},
            {u("Da nuvem à chuva"), u("Uma nuvem junta água. Explore como a água da nuvem muda a quantidade de chuva."),
                {u("Quando começa a nuvem a chover?"), u("Onde fica este passo no ciclo da água?")}, pt_note,
                u("Use o modelo para falar do ciclo da água: evaporação, condensação, chuva.")}}});

    // The unit and the library differ here: body is the output folder, while Human body, with its
    // space, is the library name passed to the builder, so neither can be derived from the other.
    // It is also the one example whose cause does not start at 0. The square root answers the last
    // question: y keeps rising but ever more slowly, and it takes a heart rate of 160 instead of
    // 40 to double it, whatever the constant.
    examples.push_back({QStringLiteral("body"), QStringLiteral("heart_and_breathing"),
        {QStringLiteral("Human body"), QStringLiteral("Heart.mof"), 40},
        {QStringLiteral("Human body"), QStringLiteral("Lungs.mof"), 5}, QStringLiteral("y=a*sqrt(x)"),
        {{u("Η καρδιά και η αναπνοή"),
             u("Στην άσκηση η καρδιά χτυπά πιο γρήγορα και αναπνέουμε πιο συχνά. Εξερευνήστε πώς συνδέονται οι "
               "δύο ρυθμοί."),
             {u("Γιατί οι μύες χρειάζονται περισσότερο οξυγόνο στην άσκηση;"),
                 u("Σταματά ποτέ να αυξάνεται ο ρυθμός της αναπνοής;")},
             el_note,
             u("Ζητήστε από τους μαθητές να μετρήσουν τους παλμούς τους πριν και μετά από ένα λεπτό "
               "τρέξιμο.")},
            {QStringLiteral("The heart and breathing"),
                QStringLiteral("During exercise the heart beats faster and we breathe more often. Explore how "
                               "the two rates are linked."),
                {QStringLiteral("Why do the muscles need more oxygen during exercise?"),
                    QStringLiteral("Does the breathing rate ever stop rising?")},
                en_note, QStringLiteral("Ask pupils to count their pulse before and after a minute of running.")},
            {u("Le cœur et la respiration"),
                u("Pendant l'effort, le cœur bat plus vite et nous respirons plus souvent. Explorez le lien entre "
                  "les deux rythmes."),
                {u("Pourquoi les muscles ont-ils besoin de plus d'oxygène pendant l'effort ?"),
                    u("Le rythme de la respiration cesse-t-il un jour d'augmenter ?")},
                fr_note, u("Demandez aux élèves de compter leur pouls avant et après une minute de course.")},
            {u("O coração e a respiração"),
                u("Durante o exercício o coração bate mais depressa e respiramos mais vezes. Explore a ligação "
                  "entre os dois ritmos."),
                {u("Porque precisam os músculos de mais oxigénio durante o exercício?"),
                    u("O ritmo da respiração deixa alguma vez de subir?")},
                pt_note, u("Peça aos alunos que contem a pulsação antes e depois de um minuto de corrida.")}}});

    // The amount of 500 € stands in the first question of all four languages and should be changed
    // in all of them together. The answer depends on the constant: with a = 12, x = 500 gives
    // 6000. The formula has no term for interest, which is why the second question is left to
    // discussion and the notes propose adding a rate later.
    examples.push_back({QStringLiteral("economy"), QStringLiteral("saving_money"),
        {QStringLiteral("Economy"), QStringLiteral("Wallet.mof"), 0},
        {QStringLiteral("Economy"), QStringLiteral("Savings.mof"), 0}, QStringLiteral("y=a*x"),
        {{u("Αποταμίευση"),
             u("Μια οικογένεια βάζει στην άκρη τα χρήματα που περισσεύουν κάθε μήνα. Εξερευνήστε πώς τα χρήματα "
               "που περισσεύουν αλλάζουν τις αποταμιεύσεις."),
             {u("Πόσα χρήματα θα έχει ο λογαριασμός αν περισσεύουν 500 € τον μήνα;"),
                 u("Τι αλλάζει όταν ο λογαριασμός δίνει τόκο;")},
             el_note, u("Μια αφετηρία για το επιτόκιο: προσθέστε αργότερα το επιτόκιο του λογαριασμού.")},
            {QStringLiteral("Saving money"),
                QStringLiteral("A family puts aside the money left over each month. Explore how the money left "
                               "over changes the savings."),
                {QStringLiteral("How much will the account hold if 500 € are left each month?"),
                    QStringLiteral("What changes when the account pays interest?")},
                en_note, QStringLiteral("A starting point for interest: add the account's interest rate later.")},
            {u("Épargner"),
                u("Une famille met de côté l'argent qui reste chaque mois. Explorez comment cet argent change "
                  "l'épargne."),
                {u("Combien le compte contiendra-t-il s'il reste 500 € par mois ?"),
                    u("Qu'est-ce qui change quand le compte rapporte des intérêts ?")},
                fr_note, u("Un point de départ pour les intérêts : ajoutez ensuite le taux du compte.")},
            {u("Poupar"),
                u("Uma família guarda o dinheiro que sobra em cada mês. Explore como esse dinheiro muda as "
                  "poupanças."),
                {u("Quanto terá a conta se sobrarem 500 € por mês?"), u("O que muda quando a conta dá juros?")},
                pt_note, u("Um ponto de partida para os juros: acrescente depois a taxa da conta.")}}});
    return examples;
}

} // namespace

// Returns the same list on every call. The local static is built once, on the first call, and C++
// makes that initialisation thread-safe; if building throws, the next call tries again. Waiting
// for the first call also lets the labels above be ready when the table is requested from main.
// The reference stays valid until the program shuts down, so callers can loop over it or keep
// pointers to its entries without copying the texts.
const std::vector<UnitExample>& unit_examples()
{
    static const std::vector<UnitExample> examples = make_examples();
    return examples;
}

} // namespace tessary
