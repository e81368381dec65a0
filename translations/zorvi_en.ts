<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>BarParts</name>
    <message>
        <source>確率</source>
        <translation>p</translation>
    </message>
</context>
<context>
    <name>DataExchange</name>
    <message>
        <source>整数を入力してください。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>数値を入力してください。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>%1 から %2 までの整数を入力してください。</source>
        <translation>Please enter an integer from %1 to %2.</translation>
    </message>
    <message>
        <source>%1 から %2 までの数値を入力してください。</source>
        <translation>Please enter a number from %1 to %2.</translation>
    </message>
</context>
<context>
    <name>DialogParts</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ImageExporter</name>
    <message>
        <source>この画像形式には対応していません</source>
        <translation>this image format is not supported</translation>
    </message>
    <message>
        <source>画像がありません</source>
        <translation>there is no picture</translation>
    </message>
</context>
<context>
    <name>ImageOutputForm</name>
    <message>
        <source>名前をつけて保存するときの設定</source>
        <translation>When exporting to a file</translation>
    </message>
    <message>
        <source>指定サイズに出力(&amp;S)</source>
        <translation>At a given &amp;size</translation>
    </message>
    <message>
        <source>固定単位長で出力(&amp;F)</source>
        <translation>At a &amp;fixed unit length</translation>
    </message>
    <message>
        <source>横方向(&amp;X)</source>
        <translation>&amp;Width</translation>
    </message>
    <message>
        <source>縦方向(&amp;Y)</source>
        <translation>&amp;Height</translation>
    </message>
    <message>
        <source>ドット</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>自動保存の設定</source>
        <translation>Auto-save</translation>
    </message>
    <message>
        <source>自動保存する</source>
        <translation>Save every picture automatically</translation>
    </message>
</context>
<context>
    <name>ParameterForm</name>
    <message>
        <source>パーコレーションの種類</source>
        <translation>Percolation</translation>
    </message>
    <message>
        <source>&amp;BOND パーコレーション</source>
        <translation>&amp;Bond percolation</translation>
    </message>
    <message>
        <source>&amp;SITE パーコレーション</source>
        <translation>&amp;Site percolation</translation>
    </message>
    <message>
        <source>大きさ（あまり大きくない数）(&amp;N)</source>
        <translation>Size &amp;N (not too large)</translation>
    </message>
    <message>
        <source>開く確率（0から1.0まで）(&amp;P)</source>
        <translation>Open &amp;probability (0 to 1.0)</translation>
    </message>
    <message>
        <source>格子の種類</source>
        <translation>Lattice</translation>
    </message>
    <message>
        <source>ランダムネスを固定(&amp;F)</source>
        <translation>&amp;Fix the seed</translation>
    </message>
    <message>
        <source>ランダムネス(&amp;D)</source>
        <translation>See&amp;d</translation>
    </message>
    <message>
        <source>表示中の格子のランダムネス %1 を入れます</source>
        <translation>Puts in the randomness %1 of the lattice on screen</translation>
    </message>
    <message>
        <source>格子がまだないため、ランダムネスはありません</source>
        <translation>No lattice yet, so there is no randomness</translation>
    </message>
    <message>
        <source>現在の乱数</source>
        <translation>Current seed</translation>
    </message>
</context>
<context>
    <name>PictureRenderer</name>
    <message>
        <source>内部描画メモリ（%1 x %2）に描画中</source>
        <translation>Drawing in memory (%1 x %2)</translation>
    </message>
</context>
<context>
    <name>ProgramTexts</name>
    <message>
        <source>次のエラーにより処理は中断しました。
%1</source>
        <translation>The operation stopped because of this error:
%1</translation>
    </message>
</context>
<context>
    <name>VectorExporter</name>
    <message>
        <source>出力する格子がありません。</source>
        <translation>There is no lattice to export.</translation>
    </message>
    <message>
        <source>書き込めません</source>
        <translation>cannot write</translation>
    </message>
    <message>
        <source>%1: 描画できません</source>
        <translation>%1: cannot draw</translation>
    </message>
    <message>
        <source>要素数が多すぎるため（%1 個）SVG・PDF には出力できません。
ベクター形式で出力できるのは %2 個までです。
画像形式（PNG など）で出力してください。</source>
        <translation>Too many elements (%1) for SVG or PDF.
Vector files take up to %2 elements.
Please export as an image (PNG or another type).</translation>
    </message>
</context>
<context>
    <name>ViewModeForm</name>
    <message>
        <source>描画モード</source>
        <translation>Drawing mode</translation>
    </message>
    <message>
        <source>表示エリアにすべて描画(&amp;A)</source>
        <translation>Fit the whole lattice in the &amp;area</translation>
    </message>
    <message>
        <source>指定の単位長さで描画(&amp;F)</source>
        <translation>Draw at a &amp;fixed unit length</translation>
    </message>
    <message>
        <source>単位長さ（ドット数）(&amp;U)</source>
        <translation>&amp;Unit length (pixels)</translation>
    </message>
    <message>
        <source>色づけ</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>モノクロ（2色）</source>
        <translation>Monochrome (2 colours)</translation>
    </message>
    <message>
        <source>基礎7色（白除く）</source>
        <translation>7 basic colours (no white)</translation>
    </message>
    <message>
        <source>基礎15色（白除く）</source>
        <translation>15 basic colours (no white)</translation>
    </message>
    <message>
        <source>ランダムな色づけ</source>
        <translation>Random colours</translation>
    </message>
    <message>
        <source>サイトは裏格子の面を塗る</source>
        <translation>Fill sites as faces of the dual lattice</translation>
    </message>
    <message>
        <source>確率を表示する（色づけなし）</source>
        <translation>Show the random values (no colours)</translation>
    </message>
    <message>
        <source>表示確率の倍率</source>
        <translation>Value factor</translation>
    </message>
</context>
<context>
    <name>engine</name>
    <message>
        <source>ドキュメントを開くことができませんでした。</source>
        <translation>The document could not be opened.</translation>
    </message>
    <message>
        <source>ドキュメントを保存することができませんでした。</source>
        <translation>The document could not be saved.</translation>
    </message>
    <message>
        <source>予期しないファイル形式です。</source>
        <translation>Unexpected file format.</translation>
    </message>
    <message>
        <source>例外発生：)メモリ確保不能</source>
        <translation>Exception: out of memory</translation>
    </message>
    <message>
        <source>例外発生：メモリ確保不能</source>
        <translation>Exception: out of memory</translation>
    </message>
    <message>
        <source>メモリ確保中</source>
        <translation>Allocating memory</translation>
    </message>
    <message>
        <source>座標初期化中</source>
        <translation>Setting up coordinates</translation>
    </message>
    <message>
        <source>パーコレーション中</source>
        <translation>Percolating</translation>
    </message>
    <message>
        <source>シェルピンスキーカーペットを設定中</source>
        <translation>Cutting the Sierpinski carpet</translation>
    </message>
    <message>
        <source>クラスターに色つけ中</source>
        <translation>Colouring the clusters</translation>
    </message>
    <message>
        <source>正方格子</source>
        <translation>Square lattice</translation>
    </message>
    <message>
        <source>正方</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>シェルピンスキーカーペット格子</source>
        <translation>Sierpinski carpet</translation>
    </message>
    <message>
        <source>3角格子</source>
        <translation>Triangular lattice</translation>
    </message>
    <message>
        <source>三角格子</source>
        <translation>Triangular lattice</translation>
    </message>
    <message>
        <source>3角</source>
        <translation>Triangular</translation>
    </message>
    <message>
        <source>6角格子</source>
        <translation>Honeycomb lattice</translation>
    </message>
    <message>
        <source>六角格子</source>
        <translation>Honeycomb lattice</translation>
    </message>
    <message>
        <source>6角</source>
        <translation>Honeycomb</translation>
    </message>
    <message>
        <source>ファイル形式が異なります。</source>
        <translation>The file has another format.</translation>
    </message>
    <message>
        <source>ファイルのバージョンが一致しません。</source>
        <translation>The file&apos;s version does not match.</translation>
    </message>
    <message>
        <source>ファイルの値が範囲外です。</source>
        <translation>A value in the file is out of range.</translation>
    </message>
</context>
<context>
    <name>zorvi::CAboutDlg</name>
    <message>
        <source>バージョン情報 Zorvi</source>
        <translation>About Zorvi</translation>
    </message>
</context>
<context>
    <name>zorvi::CContPrintDialog</name>
    <message>
        <source>連続印刷の枚数</source>
        <translation>Continuous printing</translation>
    </message>
    <message>
        <source>印刷枚数（1 - 1000枚）</source>
        <translation>Number of pages (1 - 1000)</translation>
    </message>
    <message>
        <source>［OK］ボタンを押すと印刷が始まります</source>
        <translation>Printing starts when you press OK</translation>
    </message>
</context>
<context>
    <name>zorvi::CHelpWindow</name>
    <message>
        <source>Zorvi ヘルプ</source>
        <translation>Zorvi help</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>前を検索 (Shift+Enter)</source>
        <translation>Find previous (Shift+Enter)</translation>
    </message>
    <message>
        <source>次を検索 (Enter)</source>
        <translation>Find next (Enter)</translation>
    </message>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message numerus="yes">
        <source>%n 件</source>
        <translation>
            <numerusform>%n match</numerusform>
            <numerusform>%n matches</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zorvi::CMainFrame</name>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規パーコレーション(&amp;N)</source>
        <translation>&amp;New percolation</translation>
    </message>
    <message>
        <source>パラメータファイルを開く(&amp;O)...</source>
        <translation>&amp;Open parameter file...</translation>
    </message>
    <message>
        <source>保存した乱数で再現(&amp;E)...</source>
        <translation>R&amp;eplay with saved random numbers...</translation>
    </message>
    <message>
        <source>画像ファイルに出力(&amp;B)...</source>
        <translation>Export &amp;image...</translation>
    </message>
    <message>
        <source>格子データをCSVファイルに出力(&amp;D)...</source>
        <translation>Export lattice &amp;data as CSV...</translation>
    </message>
    <message>
        <source>パラメータを上書き保存(&amp;S)</source>
        <translation>&amp;Save parameters</translation>
    </message>
    <message>
        <source>パラメータを名前を付けて保存(&amp;A)...</source>
        <translation>Save parameters &amp;as...</translation>
    </message>
    <message>
        <source>自動保存(&amp;T)</source>
        <translation>Au&amp;to-save</translation>
    </message>
    <message>
        <source>印刷(&amp;P)...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message>
        <source>印刷プレビュー(&amp;V)...</source>
        <translation>Print pre&amp;view...</translation>
    </message>
    <message>
        <source>プリンタの設定(&amp;R)...</source>
        <translation>P&amp;rinter setup...</translation>
    </message>
    <message>
        <source>連続印刷(&amp;C)...</source>
        <translation>&amp;Continuous printing...</translation>
    </message>
    <message>
        <source>最近使ったファイル</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>アプリケーションの終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>オプション(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>パラメータの設定(&amp;S)...</source>
        <translation>&amp;Parameters...</translation>
    </message>
    <message>
        <source>描画モードの設定(&amp;V)...</source>
        <translation>&amp;Drawing mode...</translation>
    </message>
    <message>
        <source>画像出力の設定(&amp;B)...</source>
        <translation>&amp;Image output...</translation>
    </message>
    <message>
        <source>統計(&amp;T)...</source>
        <translation>S&amp;tatistics...</translation>
    </message>
    <message>
        <source>画像をコピー(&amp;C)</source>
        <translation>&amp;Copy image</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>メニューバー(&amp;M)</source>
        <translation>&amp;Menu bar</translation>
    </message>
    <message>
        <source>ダイアログ バー(&amp;D)</source>
        <translation>&amp;Dialog bars</translation>
    </message>
    <message>
        <source>ステータス バー(&amp;S)</source>
        <translation>&amp;Status bar</translation>
    </message>
    <message>
        <source>オプションダイアログ(&amp;D)</source>
        <translation>&amp;Option window</translation>
    </message>
    <message>
        <source>貫通クラスターを強調(&amp;H)</source>
        <translation>&amp;Highlight spanning clusters</translation>
    </message>
    <message>
        <source>選択したクラスターに合わせる(&amp;Z)</source>
        <translation>&amp;Zoom to selection</translation>
    </message>
    <message>
        <source>クラスターが選択されていません。格子の上でクラスターをクリックしてください</source>
        <translation>No cluster is selected. Click a cluster on the lattice</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ヘルプの表示(&amp;H)</source>
        <translation>Show &amp;help</translation>
    </message>
    <message>
        <source>バージョン情報 Zorvi(&amp;A)...</source>
        <translation>&amp;About Zorvi...</translation>
    </message>
    <message>
        <source>格子がまだありません。新規パーコレーション（Ctrl+N）で作ってください</source>
        <translation>There is no lattice yet. Make one with New percolation (Ctrl+N)</translation>
    </message>
    <message>
        <source>等長表示の画像は大きすぎて一枚に保持していないため、コピーできません。全体表示に切り替えるか、画像ファイルに出力してください</source>
        <translation>In fixed-unit mode this picture is too large to be held whole, so it cannot be copied. Switch to fit mode or export it to an image file</translation>
    </message>
    <message>
        <source>画像を描画できなかったため、コピーできません</source>
        <translation>The picture could not be drawn, so it cannot be copied</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionBMPDialog</name>
    <message>
        <source>画像出力の設定</source>
        <translation>Image output</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionBmpPage</name>
    <message>
        <source>画像出力</source>
        <translation>Image output</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionDialog</name>
    <message>
        <source>パラメータの設定</source>
        <translation>Parameters</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionDialogBar</name>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>ボンド</source>
        <translation>Bond</translation>
    </message>
    <message>
        <source>サイト</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionFrameWnd</name>
    <message>
        <source>パラメータの設定</source>
        <translation>Parameters</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionPage</name>
    <message>
        <source>基本</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>言語(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>（次回の起動から）</source>
        <translation>(from the next start)</translation>
    </message>
</context>
<context>
    <name>zorvi::COptionSheet</name>
    <message>
        <source>描画</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>3ページの設定をすべて反映し、新しいパーコレーションを実行します（Enter）</source>
        <translation>Applies the settings of all three pages and starts a new run (Enter)</translation>
    </message>
    <message>
        <source>3ページの設定を反映します。確率と描画の変更はすぐ今の格子に、大きさ・種類・格子の変更は次の実行から使われます（Space）</source>
        <translation>Applies the settings of all three pages: a new probability and the drawing settings apply to the current lattice at once, a new size, kind or lattice from the next run (Space)</translation>
    </message>
</context>
<context>
    <name>zorvi::CScrollViewModeDialog</name>
    <message>
        <source>描画モードの設定</source>
        <translation>Drawing mode</translation>
    </message>
</context>
<context>
    <name>zorvi::CStatisticsWindow</name>
    <message>
        <source>統計</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>表をCSVで保存(&amp;C)...</source>
        <translation>Save table as &amp;CSV...</translation>
    </message>
    <message>
        <source>グラフを画像で保存(&amp;G)...</source>
        <translation>Save &amp;graphs as image...</translation>
    </message>
    <message>
        <source>計算中...</source>
        <translation>Computing...</translation>
    </message>
    <message>
        <source>メモリ確保不能</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>中止しました。</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>表をCSVで保存</source>
        <translation>Save table as CSV</translation>
    </message>
    <message>
        <source>%1 に書き込めませんでした。</source>
        <translation>Could not write %1.</translation>
    </message>
    <message>
        <source>グラフを画像で保存</source>
        <translation>Save graphs as image</translation>
    </message>
    <message>
        <source>閾値（上下の最初の連結）%1&#x3000;95 %区間 %2 〜 %3&#x3000;標準偏差 %4&#x3000;ランダムネス %5&#x3000;%6 秒</source>
        <translation>Threshold (first top-bottom connection) %1   95 % interval %2 to %3   standard deviation %4   seed %5   %6 s</translation>
    </message>
    <message>
        <source>閾値（最初の一周、いずれかの向き）%1&#x3000;95 %区間 %2 〜 %3&#x3000;標準偏差 %4&#x3000;ランダムネス %5&#x3000;%6 秒</source>
        <translation>Threshold (first wrapping, either way) %1   95 % interval %2 to %3   standard deviation %4   seed %5   %6 s</translation>
    </message>
    <message>
        <source>スイープ</source>
        <translation>Sweep</translation>
    </message>
    <message>
        <source>閾値の推定</source>
        <translation>Threshold estimate</translation>
    </message>
</context>
<context>
    <name>zorvi::CThresholdPane</name>
    <message>
        <source>ボンド パーコレーション</source>
        <translation>Bond percolation</translation>
    </message>
    <message>
        <source>サイト パーコレーション</source>
        <translation>Site percolation</translation>
    </message>
    <message>
        <source>一辺の点の数 L（N = L − 1）。32, 64, 128 のように並べるか、32..256 で 2 倍ずつ。トーラスの3角格子と6角格子は L が偶数</source>
        <translation>The points along a side, L (N = L − 1). List them as 32, 64, 128, or write 32..256 for doubling sizes. The triangular and honeycomb tori need an even L</translation>
    </message>
    <message>
        <source>大きさ L(&amp;L)</source>
        <translation>Sizes &amp;L</translation>
    </message>
    <message>
        <source>時間(&amp;M)</source>
        <translation>Ti&amp;me</translation>
    </message>
    <message>
        <source> 秒（全体）</source>
        <translation> s (in all)</translation>
    </message>
    <message>
        <source>試行回数(&amp;R)</source>
        <translation>&amp;Realisations</translation>
    </message>
    <message>
        <source> 回（大きさごと）</source>
        <translation> (per size)</translation>
    </message>
    <message>
        <source>予算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>推定</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>試行回数</source>
        <translation>Realisations</translation>
    </message>
    <message>
        <source>標準誤差</source>
        <translation>Standard error</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>大きさ L は 32, 64, 128 または 32..256 のように、2 から %1 までを増える順に 2 つ以上入れてください。</source>
        <translation>Please enter two or more sizes L from 2 to %1 in increasing order, as 32, 64, 128 or 32..256.</translation>
    </message>
    <message>
        <source>3角格子と6角格子のトーラスでは、L は偶数にしてください（L = %1）。</source>
        <translation>The triangular and honeycomb tori need an even L (L = %1).</translation>
    </message>
    <message>
        <source>計算中...</source>
        <translation>Computing...</translation>
    </message>
    <message>
        <source>L = %1&#x3000;%p%</source>
        <translation>L = %1   %p%</translation>
    </message>
    <message>
        <source>メモリ確保不能</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>中止しました。</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>%1、%2、%3、ランダムネス %4</source>
        <translation>%1, %2, %3, seed %4</translation>
    </message>
    <message>
        <source>トーラス（一周、いずれかの向き）</source>
        <translation>torus (wrapping, either way)</translation>
    </message>
    <message>
        <source>開いた端（上下の貫通）</source>
        <translation>open edges (spanning top to bottom)</translation>
    </message>
    <message>
        <source>p_c = %1 ± %2&#x3000;（p(L) = p_c + a L^−%3%4、χ²/自由度 %5、%6 秒）
%7</source>
        <translation>p_c = %1 ± %2   (p(L) = p_c + a L^−%3%4, χ²/dof %5, %6 s)
%7</translation>
    </message>
    <message>
        <source> + b L^−%1</source>
        <translation> + b L^−%1</translation>
    </message>
    <message>
        <source>当てはめができません（交点と誤差のある大きさが足りません）。
%1</source>
        <translation>No fit is possible (too few sizes with a crossing and an error).
%1</translation>
    </message>
    <message>
        <source>大きさごとの交点 p(L) と無限大への外挿</source>
        <translation>Crossing p(L) at each size, extrapolated to infinity</translation>
    </message>
    <message>
        <source>当てはめ</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>p_c = %1 ± %2</source>
        <translation>p_c = %1 ± %2</translation>
    </message>
    <message>
        <source>表をCSVで保存(&amp;C)...</source>
        <translation>Save table as &amp;CSV...</translation>
    </message>
    <message>
        <source>表をCSVで保存</source>
        <translation>Save table as CSV</translation>
    </message>
    <message>
        <source>%1 に書き込めませんでした。</source>
        <translation>Could not write %1.</translation>
    </message>
</context>
<context>
    <name>zorvi::CViewModeDialogBar</name>
    <message>
        <source>全体表示</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>等長表示</source>
        <translation>Fixed unit</translation>
    </message>
    <message>
        <source>白黒</source>
        <translation>B/W</translation>
    </message>
    <message>
        <source>7色</source>
        <translation>7 colours</translation>
    </message>
    <message>
        <source>15色</source>
        <translation>15 colours</translation>
    </message>
    <message>
        <source>ランダム</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>裏格子</source>
        <translation>Dual</translation>
    </message>
    <message>
        <source>メニュー</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>zorvi::CViewModePage</name>
    <message>
        <source>描画</source>
        <translation>Drawing</translation>
    </message>
</context>
<context>
    <name>zorvi::CZorviStatusBar</name>
    <message>
        <source>操作を待っています</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>未知の格子</source>
        <translation>Unknown lattice</translation>
    </message>
    <message>
        <source>：ボンド パーコレーション：</source>
        <translation>: bond percolation: </translation>
    </message>
    <message>
        <source>：サイト パーコレーション：</source>
        <translation>: site percolation: </translation>
    </message>
    <message>
        <source>大きさ = %1, 確率 = %2</source>
        <translation>size = %1, p = %2</translation>
    </message>
    <message>
        <source>, ランダムネス = %1</source>
        <translation>, seed = %1</translation>
    </message>
    <message>
        <source>ボンド (%1, %2)-(%3, %4)</source>
        <translation>Bond (%1, %2)-(%3, %4)</translation>
    </message>
    <message>
        <source>サイト (%1, %2)</source>
        <translation>Site (%1, %2)</translation>
    </message>
    <message>
        <source>：穴</source>
        <translation>: hole</translation>
    </message>
    <message>
        <source>：値 = %1</source>
        <translation>: value = %1</translation>
    </message>
    <message>
        <source>：閉</source>
        <translation>: closed</translation>
    </message>
    <message>
        <source>：上下・左右に貫通</source>
        <translation>: spans top-bottom and left-right</translation>
    </message>
    <message>
        <source>：上下に貫通</source>
        <translation>: spans top-bottom</translation>
    </message>
    <message>
        <source>：左右に貫通</source>
        <translation>: spans left-right</translation>
    </message>
    <message>
        <source>：貫通なし</source>
        <translation>: does not span</translation>
    </message>
    <message>
        <source>クラスター数 = %1：最大 = %2 (%3%)：貫通 = </source>
        <translation>clusters = %1: largest = %2 (%3%): spanning = </translation>
    </message>
    <message>
        <source>上下・左右</source>
        <translation>top-bottom and left-right</translation>
    </message>
    <message>
        <source>上下</source>
        <translation>top-bottom</translation>
    </message>
    <message>
        <source>左右</source>
        <translation>left-right</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>：開：色 = %1</source>
        <translation>: open: colour = %1</translation>
    </message>
    <message>
        <source>：クラスター = 計数中…</source>
        <translation>: cluster = counting…</translation>
    </message>
    <message>
        <source>：クラスター = %1</source>
        <translation>: cluster = %1</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source> その他（薄い色）</source>
        <translation> others (faded)</translation>
    </message>
    <message>
        <source> 貫通クラスター&#x3000;</source>
        <translation> spanning clusters&#x3000;</translation>
    </message>
    <message>
        <source> 選択したクラスター（元の色、%1 要素）&#x3000;</source>
        <translation> selected cluster (own colours, %1 elements)&#x3000;</translation>
    </message>
    <message>
        <source>値 0 </source>
        <translation>value 0 </translation>
    </message>
    <message>
        <source> 1（濃いほど大きい）</source>
        <translation> 1 (darker is larger)</translation>
    </message>
</context>
<context>
    <name>zorvi::CZorviView</name>
    <message>
        <source>縮小画像を表示しています（単位長 %1）</source>
        <translation>Showing a reduced picture (unit length %1)</translation>
    </message>
    <message>
        <source>描画データを転送中</source>
        <translation>Transferring the picture</translation>
    </message>
    <message>
        <source>自動保存の書き込みを待っています</source>
        <translation>Waiting for the auto-save to be written</translation>
    </message>
    <message>
        <source>メモリ不足：要 %1 MiB、可 %2 MiB</source>
        <translation>Memory short: %1 MiB needed, %2 MiB free</translation>
    </message>
    <message>
        <source>メモリが足りないため描画できません。最小の画像（%1 x %2、単位長 1）に %3 MiB 必要ですが、使えるのは %4 MiB です。</source>
        <translation>Not enough memory to draw. The smallest picture (%1 x %2, unit length 1) needs %3 MiB, but only %4 MiB can be used. </translation>
    </message>
    <message>
        <source>等長表示に切り替えると、見える部分だけを描画します。</source>
        <translation>Switch to fixed-unit mode to draw only the part on screen.</translation>
    </message>
    <message>
        <source>他のプログラムを閉じるか、設定 PictureMemoryMiB を見直してください。</source>
        <translation>Close other programs or review the setting PictureMemoryMiB.</translation>
    </message>
    <message>
        <source>メモリが足りないため縮小表示を描画できません。%1 MiB 必要ですが、使えるのは %2 MiB です。他のプログラムを閉じてください。</source>
        <translation>Not enough memory to draw the overview: it needs %1 MiB, but only %2 MiB can be used. Close other programs.</translation>
    </message>
</context>
<context>
    <name>zorvi::OutputCommands</name>
    <message>
        <source>画像が大きすぎるため元の大きさでは出力できません（%1 x %2）。
サイズを指定して出力してください。</source>
        <translation>The picture is too large to export at its own size (%1 x %2).
Please export at a given size.</translation>
    </message>
    <message>
        <source>画像ファイル出力中</source>
        <translation>Writing the image file</translation>
    </message>
    <message>
        <source>画像を作成できません。
</source>
        <translation>Cannot make the picture.
</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>CSVファイル出力中</source>
        <translation>Writing the CSV file</translation>
    </message>
    <message>
        <source>コピーするデータがありません。</source>
        <translation>There is nothing to copy.</translation>
    </message>
    <message>
        <source>クリップボードが開けません。</source>
        <translation>Cannot open the clipboard.</translation>
    </message>
    <message>
        <source>縮小画像（単位長 %1、%2 x %3）をコピーしました</source>
        <translation>Copied a reduced picture (unit length %1, %2 x %3)</translation>
    </message>
    <message>
        <source>印刷できませんでした</source>
        <translation>Could not print</translation>
    </message>
    <message>
        <source>PDF ファイルに印刷しました：%1</source>
        <translation>Printed to the PDF file %1</translation>
    </message>
    <message>
        <source>PDF ファイル %1 枚に印刷しました：%2 ほか</source>
        <translation>Printed to %1 PDF files: %2 and others</translation>
    </message>
</context>
<context>
    <name>zorvi::StatisticsCharts</name>
    <message>
        <source>確率</source>
        <translation>Probability</translation>
    </message>
    <message>
        <source>上下</source>
        <translation>Top-bottom</translation>
    </message>
    <message>
        <source>左右</source>
        <translation>Left-right</translation>
    </message>
    <message>
        <source>いずれか</source>
        <translation>Either</translation>
    </message>
    <message>
        <source>両方</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>最大クラスターの割合と平均クラスターサイズ</source>
        <translation>Largest cluster&apos;s share and mean cluster size</translation>
    </message>
    <message>
        <source>平均サイズ</source>
        <translation>Mean size</translation>
    </message>
    <message>
        <source>閾値 %1</source>
        <translation>threshold %1</translation>
    </message>
    <message>
        <source>貫通確率</source>
        <translation>Spanning probability</translation>
    </message>
    <message>
        <source>95 %区間 %1〜%2</source>
        <translation>95 % interval %1 to %2</translation>
    </message>
    <message>
        <source>一周する確率</source>
        <translation>Wrapping probability</translation>
    </message>
    <message>
        <source>横</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>縦</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>一方のみ</source>
        <translation>One way only</translation>
    </message>
</context>
<context>
    <name>zorvi::StatisticsForm</name>
    <message>
        <source>格子の種類</source>
        <translation>Lattice</translation>
    </message>
    <message>
        <source>ボンド パーコレーション</source>
        <translation>Bond percolation</translation>
    </message>
    <message>
        <source>サイト パーコレーション</source>
        <translation>Site percolation</translation>
    </message>
    <message>
        <source>パーコレーションの種類</source>
        <translation>Percolation</translation>
    </message>
    <message>
        <source>開いた端(&amp;O)</source>
        <translation>&amp;Open edges</translation>
    </message>
    <message>
        <source>トーラス（周期境界）(&amp;T)</source>
        <translation>&amp;Torus (periodic)</translation>
    </message>
    <message>
        <source>境界</source>
        <translation>Boundary</translation>
    </message>
    <message>
        <source>大きさ(&amp;N)</source>
        <translation>Size &amp;N</translation>
    </message>
    <message>
        <source>格子の上下・左右の端をつなぎ、一周するクラスターを数えます。3角格子と6角格子は N が奇数のとき、カーペットは不可</source>
        <translation>Joins the top edge to the bottom and the left to the right, and counts the clusters that wrap around. The triangular and honeycomb lattices need an odd N; the carpet cannot be closed</translation>
    </message>
    <message>
        <source>試行回数(&amp;R)</source>
        <translation>&amp;Realisations</translation>
    </message>
    <message>
        <source>から</source>
        <translation>to</translation>
    </message>
    <message>
        <source>まで、刻み</source>
        <translation>step</translation>
    </message>
    <message>
        <source>転移の範囲(&amp;W)</source>
        <translation>Transition &amp;window</translation>
    </message>
    <message>
        <source>格子の既知の閾値の前後、この大きさで貫通が起こり始めてから確実になるまでの範囲に戻します。格子・種類・大きさを変えると範囲も追従します</source>
        <translation>Goes back to the range around the lattice&apos;s known threshold in which, at this size, spanning goes from rare to certain. The range then follows the lattice, kind and size</translation>
    </message>
    <message>
        <source>開く確率(&amp;P)</source>
        <translation>Open &amp;probability</translation>
    </message>
    <message>
        <source>ランダムネスを固定(&amp;F)</source>
        <translation>&amp;Fix the seed</translation>
    </message>
    <message>
        <source>ランダムネス(&amp;D)</source>
        <translation>See&amp;d</translation>
    </message>
    <message>
        <source>現在の乱数</source>
        <translation>Current seed</translation>
    </message>
    <message>
        <source>結果がまだないため、ランダムネスはありません</source>
        <translation>No result yet, so no seed</translation>
    </message>
    <message>
        <source>3角格子と6角格子は N が奇数のときだけトーラスにできます。</source>
        <translation>The triangular and honeycomb lattices close into a torus only when N is odd.</translation>
    </message>
    <message>
        <source>確率の範囲が正しくありません。</source>
        <translation>The probability range is not valid.</translation>
    </message>
    <message>
        <source>表示中の結果のランダムネス %1 を入れます</source>
        <translation>Puts in the seed %1 of the result shown</translation>
    </message>
    <message>
        <source>%1、%2、N = %3、%4、試行 %5 回、ランダムネス %6</source>
        <translation>%1, %2, N = %3, %4, %5 realisations, seed %6</translation>
    </message>
    <message>
        <source>トーラス</source>
        <translation>torus (periodic)</translation>
    </message>
    <message>
        <source>開いた端</source>
        <translation>open edges</translation>
    </message>
</context>
</TS>
