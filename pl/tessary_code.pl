/*  The reasoning program of logical modelling.

    start(+File, -Answer) reads a student's rule file and answers with a
    short sentence for the pupil, in the language given by the Prolog flag
    tessary_language (1 Greek, 2 English, 3 French, 4 Portuguese).

    A rule file holds, in this order: a header (start. or continue.), the
    teacher's rule teacher(1, Rule), the student's rule student(1, Rule) and
    the current values entity_description(Type, Value, -1). A Rule is
    Condition then Conclusion, optionally followed by else Conclusion; both
    are built from entity(Serial, Type, Attribute, Value, P) with and, or and
    not. P is -1 for a plain value; an attribute with uncertain values gives
    a group of entity terms with probabilities, joined by and.

    The file is outside input: its terms are only read, checked and compared;
    nothing in it is ever called or consulted.
*/

:- encoding(utf8).

:- use_module(library(error)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(pairs)).
:- use_module(library(yall)).

:- op(700, xfy, user:(and)).
:- op(720, xfy, user:(or)).
:- op(750, xfx, user:(else)).
:- op(800, xfx, user:(then)).

% The operators of the rule text also live in the module the files are read
% in, so that reading does not depend on what else is loaded in user.
rule_operators :-
    op(700, xfy, tessary_rules:(and)),
    op(720, xfy, tessary_rules:(or)),
    op(750, xfx, tessary_rules:(else)),
    op(800, xfx, tessary_rules:(then)).

start(File, Answer) :-
    must_be(atom, File),
    rule_operators,
    read_rule_file(File, Terms),
    rule_file(Terms, Teacher, Student, Facts),
    language(Language),
    verdict(Teacher, Student, Facts, Language, Answer).

language(Language) :-
    (   current_prolog_flag(tessary_language, Language),
        integer(Language),
        between(1, 4, Language)
    ->  true
    ;   Language = 2
    ).

%   Reading.

read_rule_file(File, Terms) :-
    setup_call_cleanup(
        open(File, read, In, [encoding(utf8)]),
        read_terms(In, Terms),
        close(In)).

read_terms(In, Terms) :-
    read_term(In, Term,
              [ module(tessary_rules),
                syntax_errors(error),
                quasi_quotations(Quotations),
                double_quotes(codes)
              ]),
    (   Term == end_of_file
    ->  Terms = []
    ;   (   Quotations == [], ground(Term)
        ->  true
        ;   domain_error(tessary_rule_term, Term)
        ),
        Terms = [Term|Rest],
        read_terms(In, Rest)
    ).

%!  rule_file(+Terms, -Teacher, -Student, -Facts)
%
%   Checks the order and form of the terms. Teacher is none when the
%   reference file was empty.

rule_file(Terms0, Teacher, Student, Facts) :-
    header(Terms0, Terms1),
    (   Terms1 = [teacher(1, T)|Terms2]
    ->  rule(T, Teacher)
    ;   Teacher = none,
        Terms2 = Terms1
    ),
    (   Terms2 = [student(1, S)|Terms3]
    ->  rule(S, Student)
    ;   Terms2 = [Other|_]
    ->  domain_error(tessary_rule_term, Other)
    ;   existence_error(tessary_rule, student)
    ),
    facts(Terms3, Facts).

header([Header|Terms], Terms) :-
    ( Header == start ; Header == continue ),
    !.
header(Terms, Terms).

facts([], []).
facts([Term|Terms], [Type-Value|Facts]) :-
    (   Term = entity_description(Type, Value, -1),
        atom(Type),
        atom(Value)
    ->  facts(Terms, Facts)
    ;   domain_error(tessary_rule_term, Term)
    ).

%!  rule(+Term, -Rule) is det.
%
%   Rule is rule(Condition, Then, Else) over checked formulas; Else is none
%   when the rule has no ELSE part.

rule(Term, rule(If, Then, Else)) :-
    (   Term = (IfTerm then Rest)
    ->  true
    ;   domain_error(tessary_rule, Term)
    ),
    (   Rest = (ThenTerm else ElseTerm)
    ->  formula(ElseTerm, Else0),
        Else = some(Else0)
    ;   ThenTerm = Rest,
        Else = none
    ),
    formula(IfTerm, If),
    formula(ThenTerm, Then).

%!  formula(+Term, -Formula) is det.
%
%   Formula is built from is(Serial, Type, Attribute, Value), chance(Serial,
%   Type, Attribute, Pairs) for a group of uncertain values, and/2, or/2 and
%   not/1.

formula(Term, _) :-
    var(Term),
    !,
    instantiation_error(Term).
formula(entity(S, T, A, V, P), Formula) :-
    !,
    entity_fields(S, T, A, V, P),
    (   P == -1
    ->  Formula = is(S, T, A, V)
    ;   Formula = chance(S, T, A, [V-P])
    ).
formula(X and Y, Formula) :-
    !,
    formula(X, FX),
    formula(Y, FY),
    (   FX = chance(S, T, A, P1),
        FY = chance(S, T, A, P2)
    ->  append(P1, P2, Pairs),
        Formula = chance(S, T, A, Pairs)
    ;   Formula = and(FX, FY)
    ).
formula(X or Y, or(FX, FY)) :-
    !,
    formula(X, FX),
    formula(Y, FY).
formula(not(X), not(FX)) :-
    !,
    formula(X, FX).
formula(Term, _) :-
    domain_error(tessary_rule_formula, Term).

entity_fields(S, T, A, V, P) :-
    (   integer(S), S >= 0,
        atom(T), atom(A), atom(V),
        (   P == -1
        ->  true
        ;   number(P), P >= 0, P =< 1
        )
    ->  true
    ;   domain_error(tessary_entity, entity(S, T, A, V, P))
    ).

%   Attributes.
%
%   The two rules come from different models, so their serial numbers do
%   not match: an attribute is named by its type, the rank of its object
%   among the objects of that type in the rule, and its name.

rule_attributes(rule(If, Then, Else), Renamed) :-
    rule_formulas(rule(If, Then, Else), Formulas),
    foldl(type_serials, Formulas, [], Pairs0),
    sort(Pairs0, Pairs),
    maplist(rename(Pairs), Formulas, RenamedFormulas),
    RenamedFormulas = [RIf, RThen|RElse],
    (   RElse = [E]
    ->  Renamed = rule(RIf, RThen, some(E))
    ;   Renamed = rule(RIf, RThen, none)
    ).

rule_formulas(rule(If, Then, none), [If, Then]).
rule_formulas(rule(If, Then, some(Else)), [If, Then, Else]).

type_serials(is(S, T, _, _), Pairs, [T-S|Pairs]).
type_serials(chance(S, T, _, _), Pairs, [T-S|Pairs]).
type_serials(and(X, Y), P0, P) :- type_serials(X, P0, P1), type_serials(Y, P1, P).
type_serials(or(X, Y), P0, P) :- type_serials(X, P0, P1), type_serials(Y, P1, P).
type_serials(not(X), P0, P) :- type_serials(X, P0, P).

rank(Pairs, T, S, Rank) :-
    findall(S1, member(T-S1, Pairs), Serials),
    nth1(Rank, Serials, S),
    !.

rename(Pairs, is(S, T, A, V), eq(key(T, R, A), V)) :- rank(Pairs, T, S, R).
rename(Pairs, chance(S, T, A, P), eq(chance(T, R, A, Sorted), true)) :-
    rank(Pairs, T, S, R),
    msort(P, Sorted).
rename(Pairs, and(X, Y), and(RX, RY)) :- rename(Pairs, X, RX), rename(Pairs, Y, RY).
rename(Pairs, or(X, Y), or(RX, RY)) :- rename(Pairs, X, RX), rename(Pairs, Y, RY).
rename(Pairs, not(X), not(RX)) :- rename(Pairs, X, RX).

%   Truth over every combination of values.
%
%   Each attribute takes one of the values either formula names for it, or
%   any other value; a group of uncertain values is true or false.

equivalent(F1, F2) :-
    \+ counterexample(F1, F2, _).

counterexample(F1, F2, Assignment) :-
    domains([F1, F2], Domains),
    within_bounds(Domains),
    assignment(Domains, Assignment),
    truth(F1, Assignment, T1),
    truth(F2, Assignment, T2),
    T1 \== T2,
    !.

% Every combination is tried, so a rule over very many attributes would keep
% the pupil waiting; such a rule is refused instead.
max_combinations(1000000).

within_bounds(Domains) :-
    foldl([_-Domain, N0, N]>>(length(Domain, L), N is N0 * L), Domains, 1, Count),
    max_combinations(Max),
    (   Count =< Max
    ->  true
    ;   resource_error(tessary_rule_combinations)
    ).

domains(Formulas, Domains) :-
    foldl(key_values, Formulas, [], Pairs),
    sort(Pairs, Sorted),
    group_pairs_by_key(Sorted, Grouped),
    maplist(domain, Grouped, Domains).

domain(Key-Values, Key-Domain) :-
    (   Key = chance(_, _, _, _)
    ->  Domain = [true, false]
    ;   append(Values, ['$other'], Domain)
    ).

key_values(eq(K, V), Pairs, [K-V|Pairs]).
key_values(and(X, Y), P0, P) :- key_values(X, P0, P1), key_values(Y, P1, P).
key_values(or(X, Y), P0, P) :- key_values(X, P0, P1), key_values(Y, P1, P).
key_values(not(X), P0, P) :- key_values(X, P0, P).

assignment([], []).
assignment([Key-Domain|Domains], [Key=Value|Assignment]) :-
    member(Value, Domain),
    assignment(Domains, Assignment).

truth(eq(K, V), Assignment, Truth) :-
    (   memberchk(K=V0, Assignment), V0 == V
    ->  Truth = true
    ;   Truth = false
    ).
truth(and(X, Y), A, Truth) :-
    truth(X, A, TX),
    truth(Y, A, TY),
    (   TX == true, TY == true
    ->  Truth = true
    ;   Truth = false
    ).
truth(or(X, Y), A, Truth) :-
    truth(X, A, TX),
    truth(Y, A, TY),
    (   ( TX == true ; TY == true )
    ->  Truth = true
    ;   Truth = false
    ).
truth(not(X), A, Truth) :-
    truth(X, A, TX),
    (   TX == true
    ->  Truth = false
    ;   Truth = true
    ).

%   The current values.
%
%   The facts give a type and a value. An attribute of the condition takes
%   the value of the N-th fact of its type that is one of the values named
%   for it (N being its object's rank), or another value when none is.

current_assignment(Formula, Facts, Assignment) :-
    domains([Formula], Domains),
    maplist(current_value(Facts), Domains, Assignment).

current_value(_, chance(T, R, A, P)-_, chance(T, R, A, P)=false) :- !.
current_value(Facts, key(T, R, A)-Domain, key(T, R, A)=Value) :-
    findall(V, ( member(T-V, Facts), memberchk(V, Domain) ), Values),
    (   nth1(R, Values, Value)
    ->  true
    ;   Value = '$other'
    ).

% The conclusion a rule reaches with the current values: some(F) or none.
reached(rule(If, Then, Else), Facts, Reached, Truth) :-
    current_assignment(If, Facts, Assignment),
    truth(If, Assignment, Truth),
    (   Truth == true
    ->  Reached = some(Then)
    ;   Reached = Else
    ).

same_conclusion(none, none).
same_conclusion(some(F1), some(F2)) :- equivalent(F1, F2).

%   The verdict.

verdict(none, _, _, Language, Answer) :-
    !,
    say(Language, no_reference, [], Answer).
verdict(Teacher0, Student0, Facts, Language, Answer) :-
    rule_attributes(Teacher0, Teacher),
    rule_attributes(Student0, Student),
    findall(Sentence, part_sentence(Language, Teacher, Student, Sentence), Differences),
    reached(Student, Facts, SReached, STruth),
    reached(Teacher, Facts, TReached, _),
    now_sentence(Language, SReached, TReached, STruth, Now),
    (   Differences == []
    ->  say(Language, all_same, [], Opening),
        atomic_list_concat([Opening, Now], ' ', Answer)
    ;   say(Language, some_differ, [], Opening),
        append([Opening|Differences], [Now], Sentences),
        atomic_list_concat(Sentences, ' ', Answer)
    ).

part_sentence(Language, rule(TIf, _, _), rule(SIf, _, _), Sentence) :-
    counterexample(SIf, TIf, Assignment),
    truth(SIf, Assignment, STruth),
    truth(TIf, Assignment, TTruth),
    involved([SIf, TIf], Assignment, Involved),
    values_text(Language, Involved, When),
    truth_word(Language, STruth, SWord),
    truth_word(Language, TTruth, TWord),
    say(Language, if_differs, [When, SWord, TWord], Sentence).
part_sentence(Language, rule(_, TThen, _), rule(_, SThen, _), Sentence) :-
    \+ equivalent(SThen, TThen),
    formula_text(Language, SThen, S),
    formula_text(Language, TThen, T),
    say(Language, then_differs, [S, T], Sentence).
part_sentence(Language, rule(_, _, TElse), rule(_, _, SElse), Sentence) :-
    \+ same_conclusion(SElse, TElse),
    (   SElse == none
    ->  TElse = some(T0),
        formula_text(Language, T0, T),
        say(Language, else_missing, [T], Sentence)
    ;   TElse == none
    ->  SElse = some(S0),
        formula_text(Language, S0, S),
        say(Language, else_extra, [S], Sentence)
    ;   SElse = some(S0),
        TElse = some(T0),
        formula_text(Language, S0, S),
        formula_text(Language, T0, T),
        say(Language, else_differs, [S, T], Sentence)
    ).

now_sentence(Language, SReached, TReached, STruth, Sentence) :-
    truth_word(Language, STruth, Word),
    conclusion_text(Language, SReached, S),
    (   same_conclusion(SReached, TReached)
    ->  say(Language, now_agree, [Word, S], Sentence)
    ;   conclusion_text(Language, TReached, T),
        say(Language, now_differ, [Word, S, T], Sentence)
    ).

conclusion_text(Language, none, Text) :-
    say(Language, no_conclusion, [], Text).
conclusion_text(Language, some(F), Text) :-
    formula_text(Language, F, Text).

% The attributes of the formulas, with their values in Assignment.
involved(Formulas, Assignment, Involved) :-
    domains(Formulas, Domains),
    pairs_keys(Domains, Keys),
    findall(K=V, ( member(K, Keys), memberchk(K=V, Assignment) ), Involved).

%   Wording.

values_text(Language, Pairs, Text) :-
    maplist(value_text(Language), Pairs, Texts),
    word(Language, and, And),
    atomic_list_concat(Texts, And, Text).

value_text(Language, key(T, R, A)=V, Text) :-
    !,
    attribute_text(T, R, A, Name),
    (   V == '$other'
    ->  word(Language, other_value, Other),
        format(atom(Text), '~w = ~w', [Name, Other])
    ;   format(atom(Text), '~w = ~w', [Name, V])
    ).
value_text(Language, chance(T, R, A, P)=Truth, Text) :-
    chance_text(T, R, A, P, Name),
    truth_word(Language, Truth, Word),
    format(atom(Text), '~w: ~w', [Name, Word]).

attribute_text(T, 1, A, Text) :-
    !,
    format(atom(Text), '~w (~w)', [T, A]).
attribute_text(T, R, A, Text) :-
    format(atom(Text), '~w ~w (~w)', [T, R, A]).

chance_text(T, R, A, Pairs, Text) :-
    attribute_text(T, R, A, Name),
    findall(P, ( member(V-Q, Pairs), format(atom(P), '~w ~w', [V, Q]) ), Parts),
    atomic_list_concat(Parts, ', ', List),
    format(atom(Text), '~w [~w]', [Name, List]).

formula_text(_, eq(key(T, R, A), V), Text) :-
    !,
    attribute_text(T, R, A, Name),
    format(atom(Text), '~w = ~w', [Name, V]).
formula_text(_, eq(chance(T, R, A, P), _), Text) :-
    !,
    chance_text(T, R, A, P, Text).
formula_text(Language, and(X, Y), Text) :-
    !,
    binary_text(Language, and, X, Y, Text).
formula_text(Language, or(X, Y), Text) :-
    !,
    binary_text(Language, or, X, Y, Text).
formula_text(Language, not(X), Text) :-
    formula_text(Language, X, XT),
    word(Language, not, Not),
    format(atom(Text), '~w(~w)', [Not, XT]).

binary_text(Language, Op, X, Y, Text) :-
    formula_text(Language, X, XT),
    formula_text(Language, Y, YT),
    word(Language, Op, Word),
    format(atom(Text), '(~w~w~w)', [XT, Word, YT]).

truth_word(Language, true, Word) :- word(Language, true, Word).
truth_word(Language, false, Word) :- word(Language, false, Word).

say(Language, Key, Args, Text) :-
    message(Language, Key, Format),
    format(atom(Text), Format, Args).

% word(Language, Key, Text)
word(1, and, ' και ').
word(1, or, ' ή ').
word(1, not, 'όχι ').
word(1, true, 'αληθής').
word(1, false, 'ψευδής').
word(1, other_value, 'άλλη τιμή').
word(2, and, ' and ').
word(2, or, ' or ').
word(2, not, 'not ').
word(2, true, 'true').
word(2, false, 'false').
word(2, other_value, 'another value').
word(3, and, ' et ').
word(3, or, ' ou ').
word(3, not, 'non ').
word(3, true, 'vraie').
word(3, false, 'fausse').
word(3, other_value, 'une autre valeur').
word(4, and, ' e ').
word(4, or, ' ou ').
word(4, not, 'não ').
word(4, true, 'verdadeira').
word(4, false, 'falsa').
word(4, other_value, 'outro valor').

% message(Language, Key, Format)
message(1, no_reference, 'Το μοντέλο αναφοράς δεν έχει κανόνα. Ζήτησε από τον καθηγητή σου να το αποθηκεύσει ξανά.').
message(1, all_same, 'Μπράβο! Ο κανόνας σου είναι ισοδύναμος με τον κανόνα του μοντέλου αναφοράς.').
message(1, some_differ, 'Ο κανόνας σου διαφέρει από τον κανόνα του μοντέλου αναφοράς.').
message(1, if_differs, 'Η συνθήκη ΑΝ δεν είναι ισοδύναμη: όταν ~w, η δική σου είναι ~w ενώ του μοντέλου αναφοράς είναι ~w.').
message(1, then_differs, 'Το συμπέρασμα ΤΟΤΕ διαφέρει: εσύ συμπεραίνεις ~w, το μοντέλο αναφοράς ~w.').
message(1, else_missing, 'Λείπει το ΑΛΛΙΩΣ: το μοντέλο αναφοράς συμπεραίνει ~w.').
message(1, else_extra, 'Το μοντέλο αναφοράς δεν έχει ΑΛΛΙΩΣ, ενώ εσύ συμπεραίνεις ~w.').
message(1, else_differs, 'Το συμπέρασμα ΑΛΛΙΩΣ διαφέρει: εσύ συμπεραίνεις ~w, το μοντέλο αναφοράς ~w.').
message(1, now_agree, 'Με τις τρέχουσες τιμές η συνθήκη σου είναι ~w και οι δύο κανόνες καταλήγουν στο ίδιο: ~w.').
message(1, now_differ, 'Με τις τρέχουσες τιμές η συνθήκη σου είναι ~w· ο κανόνας σου καταλήγει σε: ~w, ενώ το μοντέλο αναφοράς σε: ~w.').
message(1, no_conclusion, 'κανένα συμπέρασμα').
message(2, no_reference, 'The reference model holds no rule. Ask your teacher to save it again.').
message(2, all_same, 'Well done! Your rule is equivalent to the rule of the reference model.').
message(2, some_differ, 'Your rule differs from the rule of the reference model.').
message(2, if_differs, 'The IF condition is not equivalent: when ~w, yours is ~w but the reference one is ~w.').
message(2, then_differs, 'The THEN conclusion differs: you conclude ~w, the reference model concludes ~w.').
message(2, else_missing, 'The ELSE part is missing: the reference model concludes ~w.').
message(2, else_extra, 'The reference model has no ELSE part, but you conclude ~w.').
message(2, else_differs, 'The ELSE conclusion differs: you conclude ~w, the reference model concludes ~w.').
message(2, now_agree, 'With the current values your condition is ~w and both rules conclude: ~w.').
message(2, now_differ, 'With the current values your condition is ~w; your rule concludes: ~w, but the reference model concludes: ~w.').
message(2, no_conclusion, 'no conclusion').
message(3, no_reference, 'Le modèle de référence ne contient aucune règle. Demande à ton professeur de l\'enregistrer à nouveau.').
message(3, all_same, 'Bravo ! Ta règle est équivalente à celle du modèle de référence.').
message(3, some_differ, 'Ta règle diffère de celle du modèle de référence.').
message(3, if_differs, 'La condition SI n\'est pas équivalente : quand ~w, la tienne est ~w alors que celle de référence est ~w.').
message(3, then_differs, 'La conclusion ALORS diffère : tu conclus ~w, le modèle de référence conclut ~w.').
message(3, else_missing, 'Il manque la partie SINON : le modèle de référence conclut ~w.').
message(3, else_extra, 'Le modèle de référence n\'a pas de partie SINON, mais tu conclus ~w.').
message(3, else_differs, 'La conclusion SINON diffère : tu conclus ~w, le modèle de référence conclut ~w.').
message(3, now_agree, 'Avec les valeurs actuelles ta condition est ~w et les deux règles concluent : ~w.').
message(3, now_differ, 'Avec les valeurs actuelles ta condition est ~w ; ta règle conclut : ~w, mais le modèle de référence conclut : ~w.').
message(3, no_conclusion, 'aucune conclusion').
message(4, no_reference, 'O modelo de referência não contém nenhuma regra. Pede ao teu professor que o guarde de novo.').
message(4, all_same, 'Muito bem! A tua regra é equivalente à regra do modelo de referência.').
message(4, some_differ, 'A tua regra difere da regra do modelo de referência.').
message(4, if_differs, 'A condição SE não é equivalente: quando ~w, a tua é ~w mas a de referência é ~w.').
message(4, then_differs, 'A conclusão ENTÃO difere: tu concluis ~w, o modelo de referência conclui ~w.').
message(4, else_missing, 'Falta a parte SENÃO: o modelo de referência conclui ~w.').
message(4, else_extra, 'O modelo de referência não tem parte SENÃO, mas tu concluis ~w.').
message(4, else_differs, 'A conclusão SENÃO difere: tu concluis ~w, o modelo de referência conclui ~w.').
message(4, now_agree, 'Com os valores atuais a tua condição é ~w e as duas regras concluem: ~w.').
message(4, now_differ, 'Com os valores atuais a tua condição é ~w; a tua regra conclui: ~w, mas o modelo de referência conclui: ~w.').
message(4, no_conclusion, 'nenhuma conclusão').
